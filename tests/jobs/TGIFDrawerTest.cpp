/*
 * Checks the drawer's frame clock with a wake signal worked by hand, so that time moves on only
 * when a test ticks. The clock's thread announces each wait it enters; the test blocks in
 * AwaitEntry until that has happened, then ticks or suspends, and waits for the next entry before
 * it reads the recorded frames. Both threads share the fake's state under one mutex and one
 * condition variable. The last two tests do without the fake and use real time or the semaphore
 * itself.
 */
#include "jobs/TGIFDrawer.h"
#include "jobs/TSpinnerSemaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A wake signal whose time-outs happen only when the test ticks, so that every frame of the
// clock is under the test's control. It also tells where the clock's thread is waiting.
class TManualWait final : public TSpinnerWait {
public:
    // The values index fEntries, so another state needs a larger array there.
    enum class TWhere { Running, Paused, FrameWait };

    // A flag, not a count: two releases before a wait wake it once, and a release that comes
    // before the wait is kept for it.
    void Release() override {
        std::lock_guard lock(fLock);
        fSet = true;
        fChanged.notify_all();
    }
    void Acquire() override {
        std::unique_lock lock(fLock);
        // Announced with the lock held, which the wait gives up only once it is blocking. A test
        // that sees the entry therefore cannot signal in a gap between the two.
        Enter(TWhere::Paused);
        fChanged.wait(lock, [this] { return fSet; });
        fSet = false;
        Enter(TWhere::Running);
    }
    // Records the timeout but does not let it run: Release ends the call with true, Tick ends it
    // with false.
    bool TryAcquireFor(std::chrono::milliseconds timeout) override {
        std::unique_lock lock(fLock);
        fTimeouts.push_back(timeout);
        Enter(TWhere::FrameWait);
        fChanged.wait(lock, [this] { return fSet || fTicks > 0; });
        Enter(TWhere::Running);
        // The signal wins when a tick is there as well; the tick then stays for the next frame
        // wait.
        if (fSet) {
            fSet = false;
            return true;
        }
        --fTicks;
        return false;
    }
    void Sleep(std::chrono::milliseconds duration) override {
        std::lock_guard lock(fLock);
        fSleeps.push_back(duration);
    }

    // Lets the current frame wait time out.
    void Tick() {
        std::lock_guard lock(fLock);
        ++fTicks;
        fChanged.notify_all();
    }
    // Waits until the clock's thread has entered that wait for the n-th time in all.
    bool AwaitEntry(TWhere where, int n) {
        std::unique_lock lock(fLock);
        // The count tells a new wait from the old one: just after Tick, fWhere can still say
        // FrameWait for the wait about to end, so a test asks for the next number. A clock that
        // never arrives gives false after 10 seconds.
        return fChanged.wait_for(lock, 10s,
                                 [&] { return fWhere == where && fEntries[int(where)] >= n; });
    }
    int Entries(TWhere where) {
        std::lock_guard lock(fLock);
        return fEntries[int(where)];
    }
    std::vector<std::chrono::milliseconds> Sleeps() {
        std::lock_guard lock(fLock);
        return fSleeps;
    }
    std::vector<std::chrono::milliseconds> Timeouts() {
        std::lock_guard lock(fLock);
        return fTimeouts;
    }

private:
    // Call with fLock held. The test and the clock wait on the same condition variable, hence
    // notify_all.
    void Enter(TWhere where) {
        fWhere = where;
        ++fEntries[int(where)];
        fChanged.notify_all();
    }
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fSet = false;
    int fTicks = 0;
    TWhere fWhere = TWhere::Running;
    int fEntries[3] = {0, 0, 0};
    std::vector<std::chrono::milliseconds> fSleeps;
    std::vector<std::chrono::milliseconds> fTimeouts;
};

using W = TManualWait::TWhere;

// Handler's closure keeps a pointer to this object, so it must outlive the drawer that calls it.
class TFrames {
public:
    TGIFDrawer::TFrameHandler Handler() {
        return [this](int frame) {
            std::lock_guard lock(fLock);
            fFrames.push_back(frame);
            fChanged.notify_all();
        };
    }
    std::vector<int> Get() {
        std::lock_guard lock(fLock);
        return fFrames;
    }
    bool Await(std::size_t count) {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, 10s, [&] { return fFrames.size() >= count; });
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<int> fFrames;
};

// The member order matters: Frames and Wait must exist before Drawer is built from them, and
// Drawer is destroyed before the Frames its handler writes to. Wait only observes; the drawer owns
// the object.
struct TClock {
    TFrames Frames;
    TManualWait* Wait = new TManualWait;
    TGIFDrawer Drawer{Frames.Handler(), 50, std::unique_ptr<TSpinnerWait>(Wait)};
};

TEST(TGIFDrawerTest, TwelveFramesOneStepPerIntervalWrapping) {
    TClock c;
    EXPECT_FALSE(c.Drawer.Started());
    EXPECT_FALSE(c.Drawer.Paused());
    c.Drawer.Start();
    c.Drawer.Start(); // started once only
    // Frame 0 comes before the first wait and each tick brings one more, so 13 ticks make 14
    // frames: 0 to 11, then 0 and 1.
    for (int i = 1; i <= 13; ++i) {
        ASSERT_TRUE(c.Wait->AwaitEntry(W::FrameWait, i));
        c.Wait->Tick();
    }
    ASSERT_TRUE(c.Wait->AwaitEntry(W::FrameWait, 14));
    EXPECT_EQ(c.Frames.Get(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
    for (auto t : c.Wait->Timeouts())
        EXPECT_EQ(t, 50ms);
    EXPECT_TRUE(c.Wait->Sleeps().empty());
}

TEST(TGIFDrawerTest, PauseStopsAtTheNextFrameAndResumeWakesOnce) {
    TClock c;
    c.Drawer.Start();
    ASSERT_TRUE(c.Wait->AwaitEntry(W::FrameWait, 1));
    c.Drawer.SetSuspend(true);
    EXPECT_TRUE(c.Drawer.Paused());
    // Suspending did not end the frame wait that was under way; this tick does, and the clock then
    // pauses instead of drawing frame 1.
    c.Wait->Tick();
    ASSERT_TRUE(c.Wait->AwaitEntry(W::Paused, 1));
    EXPECT_EQ(c.Frames.Get().size(), 1u);

    c.Drawer.SetSuspend(true); // same state: no signal
    c.Drawer.SetSuspend(false);
    ASSERT_TRUE(c.Wait->AwaitEntry(W::FrameWait, 2));
    EXPECT_EQ(c.Frames.Get(), (std::vector<int>{0, 1}));
    EXPECT_EQ(c.Wait->Entries(W::Paused), 1);
    // The wake-up was taken by the pause, not by the frame wait: no extra sleep.
    EXPECT_TRUE(c.Wait->Sleeps().empty());
}

TEST(TGIFDrawerTest, WakeDuringTheFrameWaitSleepsTheInterval) {
    TClock c;
    c.Drawer.Start();
    ASSERT_TRUE(c.Wait->AwaitEntry(W::FrameWait, 1));
    // Paused and resumed before the clock noticed: the signal ends the frame wait early.
    c.Drawer.SetSuspend(true);
    // No tick is given: the resume's signal makes TryAcquireFor return true, and the clock asks
    // for a 50 ms sleep to make up for the wait cut short. The fake's Sleep returns at once.
    c.Drawer.SetSuspend(false);
    ASSERT_TRUE(c.Wait->AwaitEntry(W::FrameWait, 2));
    EXPECT_EQ(c.Wait->Sleeps(), std::vector<std::chrono::milliseconds>{50ms});
    EXPECT_EQ(c.Frames.Get(), (std::vector<int>{0, 1}));
    EXPECT_EQ(c.Wait->Entries(W::Paused), 0);
}

TEST(TGIFDrawerTest, EndsCleanlyPausedRunningOrNeverStarted) {
    std::vector<int> framesAtEnd;
    {
        TClock paused;
        paused.Drawer.Start();
        ASSERT_TRUE(paused.Wait->AwaitEntry(W::FrameWait, 1));
        paused.Drawer.SetSuspend(true);
        paused.Wait->Tick();
        ASSERT_TRUE(paused.Wait->AwaitEntry(W::Paused, 1));
        // The thread sits in Acquire, so Terminate has to wake it or WaitFor would not return. The
        // frame count is final only after WaitFor.
        paused.Drawer.Terminate();
        paused.Drawer.WaitFor();
        // Woken only to end: no frame is drawn on the way out.
        EXPECT_EQ(paused.Frames.Get().size(), 1u);
        EXPECT_TRUE(paused.Wait->Sleeps().empty());
    }
    {
        TClock running;
        running.Drawer.Start();
        ASSERT_TRUE(running.Wait->AwaitEntry(W::FrameWait, 1));
        // the destructor ends the frame wait through the signal, without the extra sleep
    }
    {
        TClock never;
        EXPECT_FALSE(never.Drawer.Started());
    }
    // Without a handler the thread ends by itself: WaitFor returns with no Terminate before it,
    // and Started still says true afterwards.
    TGIFDrawer noHandler(nullptr, 50);
    noHandler.Start();
    noHandler.WaitFor();
    EXPECT_TRUE(noHandler.Started());
}

TEST(TGIFDrawerTest, RealClockTurnsPausesAndEnds) {
    TFrames frames;
    TGIFDrawer drawer(frames.Handler(), 1);
    drawer.Start();
    // Thirteen frames are one full round of twelve and the first of the next, so the wrap is
    // covered too.
    ASSERT_TRUE(frames.Await(13));
    drawer.SetSuspend(true);
    drawer.SetSuspend(false);
    const std::size_t before = frames.Get().size();
    ASSERT_TRUE(frames.Await(before + 2));
    const std::vector<int> got = frames.Get();
    // Holds across the pause as well: no frame may be skipped or repeated there.
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], static_cast<int>(i % 12));
    drawer.SetSuspend(true);
}

TEST(TGIFDrawerTest, SemaphoreCountsToOne) {
    TSpinnerSemaphore s;
    EXPECT_FALSE(s.TryAcquireFor(0ms));
    s.Release();
    // The second release adds nothing: one acquire succeeds and the next one fails.
    s.Release();
    EXPECT_TRUE(s.TryAcquireFor(0ms));
    EXPECT_FALSE(s.TryAcquireFor(0ms));
    s.Release();
    s.Acquire();
    EXPECT_FALSE(s.TryAcquireFor(1ms));
}

} // namespace
