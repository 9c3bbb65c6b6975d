#pragma once

#include "jobs/TSpinnerWait.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The spinner's frame clock. It runs on a thread of its own so that the spinner keeps turning
// while the main thread is blocked in a job; every Interval ms it hands the next of the twelve
// frames to the frame handler, on the clock's thread (the window turns that into a queued call
// to itself). While paused the thread sleeps on WakeSignal and costs nothing.
class TGIFDrawer {
public:
    static constexpr int kFrameCount = 12;
    // The frame handler receives 0..11, one step per frame, wrapping after 11.
    using TFrameHandler = std::function<void(int frame)>;

    // Created suspended: the thread starts with Start(). With no handler the thread ends at
    // once when started. wait defaults to the real semaphore and sleep.
    TGIFDrawer(TFrameHandler onFrame, int intervalMs, std::unique_ptr<TSpinnerWait> wait = nullptr);
    // Terminates and waits for the thread to end; the handler is not called afterwards.
    ~TGIFDrawer();

    TGIFDrawer(const TGIFDrawer&) = delete;
    TGIFDrawer& operator=(const TGIFDrawer&) = delete;

    // Starts the thread; does nothing when it has been started before.
    void Start();
    // True once Start has run, also after the thread has ended.
    bool Started() const { return fStarted; }

    // Pauses (true) or resumes (false) the spinner; nothing happens when the state is already
    // Value. Resuming releases WakeSignal once. A pause takes effect at the next frame.
    void SetSuspend(bool value);
    bool Paused() const { return fPaused.load(std::memory_order_acquire); }

    // Asks the thread to end and releases WakeSignal once, so that a paused thread wakes up.
    void Terminate();
    bool Terminated() const { return fTerminated.load(std::memory_order_acquire); }
    // Waits until the thread has ended (at once when it never started).
    void WaitFor();

    int Interval() const { return fIntervalMs; }

private:
    void Execute();

    const TFrameHandler fOnFrame;
    const int fIntervalMs;
    std::unique_ptr<TSpinnerWait> fWakeSignal;
    std::atomic<bool> fPaused{false};
    std::atomic<bool> fTerminated{false};
    bool fStarted = false;
    std::thread fThread;
};
