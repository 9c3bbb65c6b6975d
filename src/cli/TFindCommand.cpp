#include "cli/TFindCommand.h"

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
    std::string buffer;
    for (const TNodeId node : TTreeFind::FindAll(store, matcher, true)) {
        buffer += TNodePath::JqPath(store, node);
        buffer += '\n';
        if (buffer.size() >= (std::size_t{1} << 16)) {
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
        }
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.flush();
    return TCliApp::kOk;
}
