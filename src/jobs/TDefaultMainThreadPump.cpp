#include "jobs/TDefaultMainThreadPump.h"

#include <utility>

namespace {

// A posted call has nobody to report to; letting it unwind through a wait would leave the wait
// in the middle of a batch.
void RunPosted(const std::function<void()>& call) noexcept {
    call();
}

} // namespace

void TDefaultMainThreadPump::Post(std::function<void()> call) {
    {
        std::lock_guard guard(FMutex);
        FCalls.push_back(std::move(call));
    }
    FChanged.notify_all();
}

void TDefaultMainThreadPump::Wake() {
    // Taking the mutex orders the waker's change before the waiter's next look at `done`.
    { std::lock_guard guard(FMutex); }
    FChanged.notify_all();
}

void TDefaultMainThreadPump::WaitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(FMutex);
    for (;;) {
        if (!FCalls.empty()) {
            auto call = std::move(FCalls.front());
            FCalls.pop_front();
            lock.unlock();
            RunPosted(call);
            lock.lock();
            continue;
        }
        if (done())
            return;
        FChanged.wait(lock);
    }
}

void TDefaultMainThreadPump::ProcessPending() {
    std::unique_lock lock(FMutex);
    while (!FCalls.empty()) {
        auto call = std::move(FCalls.front());
        FCalls.pop_front();
        lock.unlock();
        RunPosted(call);
        lock.lock();
    }
}
