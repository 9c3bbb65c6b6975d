#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// Readers of a store on other threads, which every change of the store waits for.
//
// A reader opens the gate on the store's thread (Begin), reads on its own thread and closes it
// when done (End); the store's changes call WaitIdle first. Checking costs one atomic load, so
// the store does it on every change, appends of a load included. Thread-safe.
class TReaderGate {
public:
    void Begin();
    void End();
    bool Busy() const { return FReaders.load(std::memory_order_acquire) != 0; }
    // Returns once no reader is left; at once when none reads.
    void WaitIdle() {
        if (Busy()) {
            WaitSlow();
        }
    }

private:
    void WaitSlow();

    std::atomic<int> FReaders{0};
    std::mutex FLock;
    std::condition_variable FIdle;
};
