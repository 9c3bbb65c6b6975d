/*
 * Prints the jq path of each node that matches a search. The matcher is built and checked before
 * the load, so a bad pattern gives the usage code whatever the state of the document, and standard
 * input is not read for it.
 */
#include "cli/TFindCommand.h"

#include "cli/TChunkedOutput.h"
#include "cli/TCliApp.h"
#include "cli/TCliHost.h"
#include "find/TFindMatcher.h"
#include "find/TTreeFind.h"
#include "tree/TNodePath.h"
#include "tree/TNodeStore.h"

#include <ostream>

int TFindCommand::Run(const std::string& file, const TFindOptions& options, std::istream& in,
                      std::ostream& out, std::ostream& err) {
    const TFindMatcher matcher(options);
    if (!matcher.Valid()) {
        err << "Invalid regular expression: " << matcher.Error() << '\n';
        return TCliApp::kUsage;
    }
    TCliHost host(in);
    TNodeStore store;
    if (!host.LoadOrReport(file, store, err)) {
        return TCliApp::kFailed;
    }
    TChunkedOutput output(out);
    for (const TNodeId node : TTreeFind::FindAll(store, matcher, true)) {
        output.Text() += TNodePath::JqPath(store, node);
        output.Text() += '\n';
        output.LineEnded();
    }
    output.Finish();
    return TCliApp::kOk;
}
