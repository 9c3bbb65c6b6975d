/*
 * Prints each node's jq path and value. Run loads the store, and Print turns one ForEachJqPath
 * pass into lines, appending directly to the text that the chunked output owns.
 */
#include "cli/TPathCommand.h"

#include "cli/TChunkedOutput.h"
#include "cli/TCliApp.h"
#include "cli/TCliHost.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodePath.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <ostream>

void TPathCommand::Print(const TNodeStore& store, std::ostream& out) {
    TChunkedOutput output(out);
    std::string& buffer = output.Text();
    TNodePath::ForEachJqPath(store, [&](TNodeId node, std::string_view path) {
        buffer += path;
        buffer += '\t';
        // An empty object or array has no children, so its text comes from ValueText like that of
        // a leaf.
        if (store.HasChildren(node)) {
            buffer += store.NodeType(node) == TTreeDisplay::jsObject ? "{}" : "[]";
        } else {
            buffer += TJSONSaver::ValueText(store, node);
        }
        buffer += '\n';
        output.LineEnded();
    });
    output.Finish();
}

int TPathCommand::Run(const std::string& file, std::istream& in, std::ostream& out,
                      std::ostream& err) {
    TCliHost host(in);
    TNodeStore store;
    if (!host.LoadOrReport(file, store, err)) {
        return TCliApp::kFailed;
    }
    Print(store, out);
    out.flush();
    return TCliApp::kOk;
}
