#include "tree/TReaderGate.h"

void TReaderGate::Begin() {
    std::lock_guard guard(FLock);
    FReaders.fetch_add(1, std::memory_order_relaxed);
}

void TReaderGate::End() {
    {
        std::lock_guard guard(FLock);
        // Release: what the reader read happens before any change that sees the gate idle.
        FReaders.fetch_sub(1, std::memory_order_release);
    }
    FIdle.notify_all();
}

void TReaderGate::WaitSlow() {
    std::unique_lock lock(FLock);
    FIdle.wait(lock, [this] { return !Busy(); });
}
