#pragma once

#include <functional>

// How worker threads get calls run on the main thread, and how the main thread waits without
// starving them.
//
// A worker that must run something on the main thread (a pool's synchronised job body or
// job-completed event) hands it over with Synchronize(): the call is posted to the installed
// pump and the worker blocks until the main thread has run it. The main thread runs posted
// calls whenever it waits through the pump: the thread pool waits that way in ExecuteJobs(true),
// SetThreads and its destructor when they are called on the main thread.
//
// Calls posted while nobody waits on the main thread still run: the default pump runs them at
// the next wait or at an explicit ProcessPending(); a pump bound to an event loop posts them to
// that loop so they run on its next turn. Either way the posting worker stays blocked until
// then, so code on the main thread that blocks in some other way (a pool operation that takes
// the pool's lock while a worker holds it and waits for a synchronised event, for one) can
// deadlock. Do not do that.
//
// The main thread is the thread that ran the program's start-up, or the thread that called
// Install() last. Install the pump before any pool exists and keep it alive until every pool
// is gone; Install(nullptr) goes back to the default pump.
class TMainThreadPump {
public:
    virtual ~TMainThreadPump();

    // Any thread. Queue `call` to run on the main thread and wake the main thread if it waits.
    // Never runs `call` inline and never blocks on main-thread work: workers call it while they
    // hold a pool's lock. `call` must not throw.
    virtual void Post(std::function<void()> call) = 0;

    // Any thread. Make a running WaitUntil evaluate its condition again soon. Must not block on
    // main-thread work, for the same reason as Post.
    virtual void Wake() = 0;

    // Main thread. Run posted calls until `done()` is true. `done` is evaluated on the calling
    // thread before the first sleep and again after every Post or Wake, so whoever makes it true
    // must call Wake() afterwards. `done` must be cheap and must not take locks that a worker
    // may hold while posting or waking (an atomic flag is the usual form).
    virtual void WaitUntil(const std::function<bool()>& done) = 0;

    // Main thread. Run the calls posted so far, without waiting for more.
    virtual void ProcessPending() = 0;

    // Makes `pump` the pump and the calling thread the main thread (nullptr: the default pump).
    // Not owned.
    static void Install(TMainThreadPump* pump);
    static TMainThreadPump& Current();
    static bool IsMainThread();

    // Runs `call` on the main thread and returns when it has run; an exception it raises is
    // raised again here. On the main thread itself `call` runs at once.
    static void Synchronize(const std::function<void()>& call);
};
