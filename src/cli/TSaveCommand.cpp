/*
 * Loads one document and writes it to another path. The host reports a failed load; a failed save
 * arrives as ESaveError from the saver, and both end in kFailed.
 */
#include "cli/TSaveCommand.h"

#include "cli/TCliApp.h"
#include "cli/TCliHost.h"
#include "tree/ESaveError.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodeStore.h"

#include <ostream>

int TSaveCommand::Run(const std::string& input, const std::string& output, bool utf8,
                      std::istream& in, std::ostream& err) {
    TCliHost host(in);
    TNodeStore store;
    if (!host.LoadOrReport(input, store, err)) {
        return TCliApp::kFailed;
    }
    try {
        TJSONSaver saver(output, &host);
        saver.SaveTree(&store, utf8);
    } catch (const ESaveError& e) {
        err << e.what() << '\n';
        return TCliApp::kFailed;
    }
    return TCliApp::kOk;
}
