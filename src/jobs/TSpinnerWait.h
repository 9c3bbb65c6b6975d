#pragma once

#include <chrono>

// The waits of the spinner clock: a wake signal that counts to at most one, and a plain sleep.
// The clock takes them through this interface so that tests can drive time by hand.
class TSpinnerWait {
public:
    virtual ~TSpinnerWait() = default;
    // Sets the signal; a signal that is already set stays set once.
    virtual void Release() = 0;
    // Waits for the signal without time limit and takes it.
    virtual void Acquire() = 0;
    // Waits at most timeout; true when the signal was taken, false on time-out.
    virtual bool TryAcquireFor(std::chrono::milliseconds timeout) = 0;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};
