#include "jobs/TMainThreadPump.h"

#include "jobs/TDefaultMainThreadPump.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Never destroyed: a worker of a batch nobody waits for may still be waking the pump while the
// program exits, after the destructors of statics have run.
TDefaultMainThreadPump& DefaultPump() {
    static auto* const pump = new TDefaultMainThreadPump;
    return *pump;
}

std::atomic<TMainThreadPump*> gInstalled{nullptr};

// Dynamic initialisation runs on the thread that starts the program, before main().
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};

} // namespace

TMainThreadPump::~TMainThreadPump() = default;

void TMainThreadPump::Install(TMainThreadPump* pump) {
    gMainThread = std::this_thread::get_id();
    gInstalled = pump;
}

TMainThreadPump& TMainThreadPump::Current() {
    TMainThreadPump* pump = gInstalled.load();
    return pump ? *pump : DefaultPump();
}

bool TMainThreadPump::IsMainThread() {
    return std::this_thread::get_id() == gMainThread.load();
}

void TMainThreadPump::Synchronize(const std::function<void()>& call) {
    if (IsMainThread()) {
        call();
        return;
    }
    struct TState {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Finished = false;
        std::exception_ptr Error;
    };
    // Shared, because the main thread still touches it after the worker may have returned.
    auto state = std::make_shared<TState>();
    Current().Post([state, &call] {
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard guard(state->Mutex);
            state->Error = error;
            state->Finished = true;
        }
        state->Done.notify_all();
    });
    std::unique_lock lock(state->Mutex);
    state->Done.wait(lock, [&] { return state->Finished; });
    if (state->Error)
        std::rethrow_exception(state->Error);
}
