#include "app/THalvorenApplication.h"
#include "app/TProcessController.h"
#include "app/TQtMainThreadPump.h"
#include "app/TQtMessageSink.h"
#include "app/TfrmJSON.h"

int main(int argc, char* argv[]) {
    THalvorenApplication app(argc, argv);
    // The core shows its message boxes and its please-wait window through the Qt layer, and
    // the job runner's workers reach the main thread through the event loop.
    TQtMessageSink::Install();
    TProcessController::InstallAsProgressSink();
    TQtMainThreadPump pump;
    TMainThreadPump::Install(&pump);
    int result = 0;
    {
        // Creating the window runs the start-up, including the document named on the command
        // line; the window appears only afterwards.
        TfrmJSON window(QCoreApplication::arguments().mid(1),
                        QCoreApplication::applicationFilePath());
        window.show();
        result = app.exec();
    }
    TMainThreadPump::Install(nullptr);
    return result;
}
