#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The program's application object. It sets the process-wide conversion settings and catches
// every exception that escapes an event handler, so that a failing command opens the exception
// report instead of ending the program.
class THalvorenApplication : public QApplication {
    Q_OBJECT
public:
    THalvorenApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The application title.
    static QString Title();

    // How an escaped exception is shown; by default the exception report. Tests replace it with
    // one that takes the message.
    using TReporter = std::function<void(const QString& message, const std::exception* error)>;
    static void SetReporter(TReporter reporter);

    // Shows `message` through the reporter; a report raised while one is showing goes to stderr.
    static void ReportException(const QString& message, const std::exception* error = nullptr);

    // The process-wide conversion settings: "." as decimal separator for every number text the
    // C and C++ libraries produce or read, whatever the user's locale.
    static void ApplyConversionSettings();

private:
    // Inside a catch block: hands the exception being handled to the reporter.
    static void ReportCurrent();
};
