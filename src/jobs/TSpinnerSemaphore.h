#pragma once

#include "jobs/TSpinnerWait.h"

#include <condition_variable>
#include <mutex>

// The real wake signal: a semaphore with an initial count of 0 and a maximum of 1.
class TSpinnerSemaphore final : public TSpinnerWait {
public:
    void Release() override;
    void Acquire() override;
    bool TryAcquireFor(std::chrono::milliseconds timeout) override;
    void Sleep(std::chrono::milliseconds duration) override;

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fSet = false;
};
