// The window's open path as a whole program: starts exactly as the program does, with FILE
// named on the command line, and ends once the tree has painted its first rows.
//
//   bench_window FILE
//
// A FILE that names no file times the empty window instead.
// bench_window is built as the program is (src/app/main.cpp: the parse of FILE begins before
// Qt is loaded), with this file's entry as its window module in place of the program's.
// bench/run.sh times it with bench_proc beside `halvoren-json-cli stats FILE`, on the platform
// QT_QPA_PLATFORM names (offscreen there). The process ends right after that first paint,
// without tearing the window down: what is measured is how long the user waits for the tree.
// Settings and recent files go to the test locations, so a run leaves the user's own alone.
#include "app/THalvorenApplication.h"
#include "app/TJSONTreeView.h"
#include "app/TProcessController.h"
#include "app/TQtMainThreadPump.h"
#include "app/TQtMessageSink.h"
#include "app/TfrmJSON.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

namespace {

// Ends the process when the watched widget has painted for the first time. With `rows`, that
// first paint must have had the loaded tree's rows to show: a window that painted before its
// document was in the tree would otherwise be timed as if it had shown it.
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(const QAbstractItemModel* rows) : FRows(rows) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (FRows && FRows->rowCount() == 0) {
                std::fputs("bench_window: the first paint had no tree to show\n", stderr);
                _exit(1);
            }
            // After this paint has run: the event is handed on first.
            QMetaObject::invokeMethod(
                this, [] { _exit(0); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QAbstractItemModel* FRows;
};

} // namespace

extern "C" [[gnu::visibility("default")]] int HalvorenWindowMain(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_window FILE\n", stderr);
        return 2;
    }
    // As the program goes on once its parse has begun: Qt and the window.
    QStandardPaths::setTestModeEnabled(true);
    THalvorenApplication app(argc, argv);
    TQtMessageSink::Install();
    TProcessController::InstallAsProgressSink();
    TQtMainThreadPump pump;
    TMainThreadPump::Install(&pump);
    TfrmJSON window(QCoreApplication::arguments().mid(1), QCoreApplication::applicationFilePath());
    // A FILE that names no file times the empty window's start.
    TFirstPaint watch(QFileInfo(QString::fromLocal8Bit(argv[1])).isFile() ? window.vtJSON->model()
                                                                          : nullptr);
    window.vtJSON->viewport()->installEventFilter(&watch);
    window.show();
    return app.exec();
}
