#include "cli/TPathCommand.h"

#include "cli/TCliApp.h"
#include "cli/TCliHost.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodePath.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <ostream>

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

} // namespace

void TPathCommand::Print(const TNodeStore& store, std::ostream& out) {
    std::string buffer;
    buffer.reserve(kChunk + 256);
    TNodePath::ForEachJqPath(store, [&](TNodeId node, std::string_view path) {
        buffer += path;
        buffer += '\t';
        if (store.HasChildren(node)) {
            buffer += store.NodeType(node) == TTreeDisplay::jsObject ? "{}" : "[]";
        } else {
            buffer += TJSONSaver::ValueText(store, node);
        }
        buffer += '\n';
        if (buffer.size() >= kChunk) {
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
        }
    });
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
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
