/*
 * Takes exceptions that nothing handled and shows them to the user from the main thread.
 * ExceptionThreadHandler is the common entry: off the main thread it queues itself there, then
 * drops aborts and calls ShowException, which looks up the throw's stack and runs a modal dialog.
 * If a report is already open or building one throws, ShowStandardMessage takes over. OnTerminate
 * leads into the same path but holds the dying thread back until its report is closed.
 */
#include "app/TExceptionDispatcher.h"

#include "app/TfrmException.h"
#include "messages/TCaughtException.h"
#include "messages/TErrorLog.h"
#include "messages/TMessageSink.h"
#include "messages/TStackList.h"
#include "messages/TThrowStacks.h"

#include <QApplication>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <pthread.h>

namespace {

// The dialog runs a nested event loop, so another exception can arrive while one is on screen;
// this flag sends that one to the message box instead of a second dialog.
bool gShowing = false; // main thread only
std::terminate_handler gPreviousTerminate = nullptr;
bool gInstalled = false;

// While the function held here is empty, ShowStandardMessage uses the current message sink.
TExceptionDispatcher::TStandardMessage& StandardMessage() {
    static TExceptionDispatcher::TStandardMessage message;
    return message;
}

// False as well while no application object exists, so callers check qApp separately.
bool OnMainThread() {
    return qApp && QThread::currentThread() == qApp->thread();
}

// A thrown value that is not an exception, such as an int, has no message, so its class name
// stands in.
QString MessageOf(const TCaughtException& caught) {
    if (caught.IsException)
        return QString::fromUtf8(caught.Message.c_str());
    return QString::fromUtf8(caught.ClassName.c_str());
}

void ShowStandardMessage(const std::exception_ptr& error, const TCaughtException& caught) {
    try {
        try {
            // Rethrowing is the way to get at the std::exception inside the pointer. The reference
            // is good only within the catch block, so the message is shown there; the outer try
            // catches what showing it throws.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            if (StandardMessage())
                StandardMessage()(MessageOf(caught), &e);
            else
                TMessageSink::Current().ShowError(caught.Message, &e);
        } catch (...) {
            if (StandardMessage())
                StandardMessage()(MessageOf(caught), nullptr);
            else
                TMessageSink::Current().ShowError(caught.ClassName);
        }
    } catch (...) {
        // Not even a message box could be shown (out of memory, say): nothing may leave the
        // event loop's handler, so the message goes to standard error.
        std::fprintf(stderr, "%s\n",
                     (caught.IsException ? caught.Message : caught.ClassName).c_str());
    }
}

// A report for a thread's exception that ends the program: the thread waits until the main
// thread has shown it, so that the user sees it before the process goes.
struct TPendingReport {
    // Guards both flags. Taken is set before the report opens and Done after it has closed, each
    // followed by a notify.
    std::mutex Lock;
    std::condition_variable Changed;
    bool Taken = false;
    bool Done = false;
};

[[noreturn]] void OnTerminate() {
    const std::exception_ptr error = std::current_exception();
    // The pointer is null when terminate was called with no exception in flight; then there is
    // nothing to report.
    if (error && qApp && !TCaughtException::Describe(error).IsAbort) {
        try {
            if (OnMainThread()) {
                TExceptionDispatcher::ExceptionHandler(error);
            } else {
                // Shared with the queued call, because this thread may give up after five seconds
                // and leave while that call is still to run.
                auto pending = std::make_shared<TPendingReport>();
                const std::string thread = TExceptionDispatcher::CurrentThreadDescription();
                QMetaObject::invokeMethod(
                    qApp,
                    [pending, error, thread] {
                        {
                            std::lock_guard lock(pending->Lock);
                            pending->Taken = true;
                        }
                        pending->Changed.notify_all();
                        // Already on the main thread here, so this returns only after the dialog
                        // is closed, and Done can follow.
                        TExceptionDispatcher::ExceptionThreadHandler(error, thread);
                        {
                            std::lock_guard lock(pending->Lock);
                            pending->Done = true;
                        }
                        pending->Changed.notify_all();
                    },
                    Qt::QueuedConnection);
                // The flags are tested under the lock before sleeping, so a notify sent before
                // this point is not lost. Only the first wait has a time limit: once the report is
                // taken, the user may read it as long as they like.
                std::unique_lock lock(pending->Lock);
                // A main thread that does not take the report soon is stuck (perhaps waiting for
                // this very thread): then the program ends without it.
                if (pending->Changed.wait_for(lock, std::chrono::seconds(5),
                                              [&] { return pending->Taken; }))
                    pending->Changed.wait(lock, [&] { return pending->Done; });
            }
        } catch (...) {
            // Ending anyway.
        }
    }
    // A terminate handler must not return, so abort follows if there is no previous handler or it
    // comes back.
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}

} // namespace

void TExceptionDispatcher::InitializeHandler() {
    // A second install would save OnTerminate as its own predecessor, and it would then call
    // itself without end.
    if (gInstalled)
        return;
    gInstalled = true;
    gPreviousTerminate = std::set_terminate(OnTerminate);
}

void TExceptionDispatcher::UnInitializeHandler() {
    if (!gInstalled)
        return;
    std::set_terminate(gPreviousTerminate);
    gPreviousTerminate = nullptr;
    gInstalled = false;
}

bool TExceptionDispatcher::IsShowing() {
    return gShowing;
}

void TExceptionDispatcher::SetStandardMessage(TStandardMessage message) {
    StandardMessage() = std::move(message);
}

std::string TExceptionDispatcher::CurrentThreadDescription() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::string text = std::to_string(TThrowStacks::CurrentThreadId());
    // Thread 1234 named worker gives "1234 worker"; without a name the text is just "1234".
    if (name[0])
        text += std::string(" ") + name;
    return text;
}

void TExceptionDispatcher::ExceptionHandler(const std::exception_ptr& error) {
    ExceptionThreadHandler(error, {});
}

void TExceptionDispatcher::ExceptionThreadHandler(const std::exception_ptr& error,
                                                  const std::string& threadDescription) {
    if (!error)
        return;
    if (!OnMainThread()) {
        if (!qApp)
            return;
        // Widgets live on the main thread only: the exception travels there.
        QMetaObject::invokeMethod(
            qApp, [error, threadDescription] { ExceptionThreadHandler(error, threadDescription); },
            Qt::QueuedConnection);
        return;
    }
    const TCaughtException caught = TCaughtException::Describe(error);
    if (caught.IsAbort)
        return;
    if (gShowing) {
        ShowStandardMessage(error, caught);
        return;
    }
    gShowing = true;
    try {
        ShowException(error, threadDescription);
    } catch (...) {
        // The report itself failed: the exception still gets its message.
        gShowing = false;
        ShowStandardMessage(error, caught);
        return;
    }
    gShowing = false;
}

void TExceptionDispatcher::ShowException(const std::exception_ptr& error,
                                         const std::string& threadDescription) {
    const TCaughtException caught = TCaughtException::Describe(error);
    TThrowStacks::TRaw raw = TThrowStacks::Find(caught.Object);
    // With no object to look up, the latest throw on this thread is the best match. That holds
    // only without a thread description: this code runs on the main thread, whose last throw says
    // nothing about another thread's exception.
    if (raw.Frames.empty() && caught.Object == nullptr && threadDescription.empty())
        raw = TThrowStacks::LatestOnThread(TThrowStacks::CurrentThreadId());

    TReportException report;
    report.ClassName = caught.ClassName;
    report.Message = caught.Message;
    report.IsException = caught.IsException;
    report.ThreadDescription = threadDescription;
    // The first frame serves as the address, or 0 when no stack was found; the time is likewise
    // left empty then.
    report.Address = raw.Frames.empty() ? 0 : raw.Frames.front();

    auto dialog = std::make_unique<TfrmException>();
    dialog->SetException(report, TStackList::Symbolise(raw.Frames),
                         raw.Frames.empty() ? std::string() : TErrorLog::DateTimeText(raw.When));
    dialog->exec();
}
