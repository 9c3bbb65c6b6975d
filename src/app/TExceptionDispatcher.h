#pragma once

#include <exception>
#include <functional>
#include <string>

class QString;

// Where exceptions that nothing handled end up: those that reach the event loop (through the
// application's notify) and those of other threads, including any that would end the program
// through std::terminate. Each opens the exception report, one at a time and only on the main
// thread; an exception of another thread is carried there. The silent EAbort is never reported.
// While a report is showing, or when building one fails, the exception goes to the standard
// message box instead.
class TExceptionDispatcher {
public:
    // Installs the terminate handler; once. UnInitializeHandler puts the previous one back.
    static void InitializeHandler();
    static void UnInitializeHandler();

    // The exception escaped an event handler on the main thread.
    static void ExceptionHandler(const std::exception_ptr& error);
    // The exception escaped the body of another thread, described for the report ("1234 name");
    // any thread may call it. The report opens on the main thread; this call does not wait.
    static void ExceptionThreadHandler(const std::exception_ptr& error,
                                       const std::string& threadDescription);
    // The calling thread as the report names it: its kernel id and its name.
    static std::string CurrentThreadDescription();

    // True while a report is being shown.
    static bool IsShowing();

    // The standard message for an exception that gets no report; by default the error box of the
    // installed message sink. Tests replace it.
    using TStandardMessage = std::function<void(const QString& message, const std::exception*)>;
    static void SetStandardMessage(TStandardMessage message);

private:
    static void ShowException(const std::exception_ptr& error,
                              const std::string& threadDescription);
};
