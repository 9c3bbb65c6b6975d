#include "app/TExceptionDispatcher.h"
#include "app/THalvorenApplication.h"
#include "app/TProcessController.h"
#include "app/TQtMainThreadPump.h"
#include "app/TQtMessageSink.h"
#include "app/TfrmJSON.h"
#include "app/UserDataDir.h"
#include "messages/TExcLog.h"
#include "prefs/TXdgFileAssociation.h"

#include <QStandardPaths>

#ifdef HALVOREN_TEST_SWITCHES
#include <QTimer>
#include <stdexcept>

namespace {

// Opens the exception report through the real path: thrown from an event handler.
[[gnu::noinline]] void ThrowForTheReportTest() {
    throw std::runtime_error("A test of the exception report");
}

} // namespace
#endif

// The program's main, run once the program has begun to parse the document named on the command
// line (main.cpp).
extern "C" [[gnu::visibility("default")]] int HalvorenWindowMain(int argc, char** argv) {
    // The document named on the command line is read while Qt starts and the window is built.
    // QApplication sets the process's locale meanwhile; the parse must therefore never depend on
    // it (numbers are read and written with std::from_chars and std::to_chars, which do not).
    THalvorenApplication app(argc, argv);
    TExceptionDispatcher::InitializeHandler();
    // The core shows its message boxes and its please-wait window through the Qt layer, and
    // the job runner's workers reach the main thread through the event loop.
    TQtMessageSink::Install();
    TProcessController::InstallAsProgressSink();
    TQtMainThreadPump pump;
    TMainThreadPump::Install(&pump);
    // The preferences' "Other" page associates JSON files with the program for this user.
    TXdgFileAssociation association(
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).toStdString(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString());
    TFileAssociation::Install(&association);
    QStringList arguments = QCoreApplication::arguments().mid(1);
#ifdef HALVOREN_TEST_SWITCHES
    const bool testReport = arguments.removeAll(QStringLiteral("--test-exception-report")) > 0;
#endif
    int result = 0;
    {
        // Creating the window runs the start-up, including the document named on the command
        // line; the window appears only afterwards.
        TfrmJSON window(arguments, QCoreApplication::applicationFilePath());
        TExcLog::PlaceLogs(QCoreApplication::applicationDirPath().toStdString(),
                           HALVOREN_INSTALL_BINDIR, UserDataDir.toStdString());
        window.show();
#ifdef HALVOREN_TEST_SWITCHES
        if (testReport)
            QTimer::singleShot(0, &window, [] { ThrowForTheReportTest(); });
#endif
        result = app.exec();
    }
    TFileAssociation::Install(nullptr);
    TMainThreadPump::Install(nullptr);
    TExceptionDispatcher::UnInitializeHandler();
    return result;
}
