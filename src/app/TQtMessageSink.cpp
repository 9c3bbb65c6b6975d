/*
 * Shows a message box on the GUI thread whichever thread asks, and hands the chosen button back to
 * the caller; without an application object it answers with the unattended result.
 */
#include "app/TQtMessageSink.h"

#include "app/TCustomMsg.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

int TQtMessageSink::CustomMsg(std::string_view msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                              int focusResult) {
    const QString text = QString::fromUtf8(msg.data(), static_cast<qsizetype>(msg.size()));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return UnattendedResult(buttons);
    // A blocking queued call to the own thread would deadlock, so the GUI thread calls directly.
    if (QThread::currentThread() == app->thread())
        return ::CustomMsg(text, kind, buttons, focusResult);
    // Widgets live on the GUI thread only.
    int result = UnattendedResult(buttons);
    QMetaObject::invokeMethod(
        app, [&] { result = ::CustomMsg(text, kind, buttons, focusResult); },
        Qt::BlockingQueuedConnection);
    return result;
}

void TQtMessageSink::Install() {
    static TQtMessageSink sink;
    TMessageSink::Install(&sink);
}
