#include "app/THalvorenApplication.h"

#include "app/TExceptionDispatcher.h"
#include "messages/EAbort.h"
#include "messages/TMessageSink.h"

#include <clocale>
#include <cstdio>
#include <exception>
#include <new>

namespace {

THalvorenApplication::TReporter& Reporter() {
    static THalvorenApplication::TReporter reporter;
    return reporter;
}

void ShowInBox(const QString& message, const std::exception* error) {
    TMessageSink::Current().ShowError(message.toStdString(), error);
}

} // namespace

THalvorenApplication::THalvorenApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The title as the application's name: the desktop shows it where a window has no title
    // of its own. It is not the display name, which Qt would append to every window title.
    setApplicationName(Title());
    setDesktopFileName(QStringLiteral("halvoren-json"));
    setApplicationVersion(QStringLiteral(HALVOREN_VERSION));
    ApplyConversionSettings();
}

QString THalvorenApplication::Title() {
    return QStringLiteral("\"Halvoren\" JSON");
}

void THalvorenApplication::ApplyConversionSettings() {
    // QCoreApplication takes the user's locale for everything on Unix; number texts must not
    // follow it (a Lithuanian locale writes a decimal comma).
    std::setlocale(LC_NUMERIC, "C");
}

void THalvorenApplication::SetReporter(TReporter reporter) {
    Reporter() = std::move(reporter);
}

void THalvorenApplication::ReportException(const QString& message, const std::exception* error) {
    static bool reporting = false;
    if (reporting) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    reporting = true;
    try {
        if (Reporter()) {
            Reporter()(message, error);
        } else {
            ShowInBox(message, error);
        }
    } catch (...) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
    reporting = false;
}

bool THalvorenApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!Reporter()) {
            TExceptionDispatcher::ExceptionHandler(std::current_exception());
            return false;
        }
        ReportCurrent();
    }
    return false;
}

void THalvorenApplication::ReportCurrent() {
    try {
        throw;
    } catch (const EAbort&) {
        // Ends an operation on purpose; never reported.
    } catch (const std::bad_alloc& error) {
        ReportException(tr("Out of memory."), &error);
    } catch (const std::exception& error) {
        ReportException(QString::fromUtf8(error.what()), &error);
    } catch (...) {
        ReportException(tr("An unknown error occurred."));
    }
}
