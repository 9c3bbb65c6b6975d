/*
 * Builds a one-slot wake signal from a flag, a mutex and a condition variable. Release sets the
 * flag and a successful wait clears it under the same lock, so two Releases before a wait let only
 * one waiter through.
 */
#include "jobs/TSpinnerSemaphore.h"

#include <thread>

void TSpinnerSemaphore::Release() {
    {
        std::lock_guard lock(fLock);
        fSet = true;
    }
    fChanged.notify_one();
}

void TSpinnerSemaphore::Acquire() {
    std::unique_lock lock(fLock);
    // The flag test makes a Release that came before the wait count, and filters out spurious
    // wake-ups.
    fChanged.wait(lock, [this] { return fSet; });
    fSet = false;
}

bool TSpinnerSemaphore::TryAcquireFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(fLock);
    if (!fChanged.wait_for(lock, timeout, [this] { return fSet; }))
        return false;
    fSet = false;
    return true;
}

void TSpinnerSemaphore::Sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}
