#include "jobs/TGIFDrawer.h"

#include "jobs/TSpinnerSemaphore.h"

TGIFDrawer::TGIFDrawer(TFrameHandler onFrame, int intervalMs, std::unique_ptr<TSpinnerWait> wait)
    : fOnFrame(std::move(onFrame)), fIntervalMs(intervalMs),
      fWakeSignal(wait ? std::move(wait) : std::make_unique<TSpinnerSemaphore>()) {}

TGIFDrawer::~TGIFDrawer() {
    Terminate();
    WaitFor();
}

void TGIFDrawer::Start() {
    if (fStarted)
        return;
    fStarted = true;
    fThread = std::thread([this] { Execute(); });
}

void TGIFDrawer::SetSuspend(bool value) {
    if (fPaused.load(std::memory_order_acquire) == value)
        return;
    fPaused.store(value, std::memory_order_release);
    if (!value)
        fWakeSignal->Release();
}

void TGIFDrawer::Terminate() {
    fTerminated.store(true, std::memory_order_release);
    fWakeSignal->Release();
}

void TGIFDrawer::WaitFor() {
    if (fThread.joinable())
        fThread.join();
}

void TGIFDrawer::Execute() {
    if (!fOnFrame)
        return;
    const std::chrono::milliseconds interval{fIntervalMs};
    int frame = 0;
    while (!Terminated()) {
        if (Paused()) {
            fWakeSignal->Acquire();
            // Woken to end: a frame now would only draw into a window that is going away.
            if (Terminated())
                break;
        }
        fOnFrame(frame);
        frame = (frame + 1) % kFrameCount;
        // A wake-up that arrives during the frame's wait used the signal up early; sleeping
        // the interval keeps the frame its full length.
        if (fWakeSignal->TryAcquireFor(interval) && !Terminated())
            fWakeSignal->Sleep(interval);
    }
}
