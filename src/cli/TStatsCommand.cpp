/*
 * Loads a document only for the two status texts the host keeps from the load; the store itself is
 * not read, and a failed load prints neither.
 */
#include "cli/TStatsCommand.h"

#include "cli/TCliApp.h"
#include "cli/TCliHost.h"
#include "tree/TNodeStore.h"

#include <ostream>

int TStatsCommand::Run(const std::string& file, std::istream& in, std::ostream& out,
                       std::ostream& err) {
    TCliHost host(in);
    TNodeStore store;
    if (!host.LoadOrReport(file, store, err)) {
        return TCliApp::kFailed;
    }
    out << host.StatusText(TLoaderHost::kPanelTotal) << '\n'
        << host.StatusText(TLoaderHost::kPanelVisible) << '\n';
    out.flush();
    return TCliApp::kOk;
}
