#include "jobs/TMainThreadPump.h"
#include "jobs/TDefaultMainThreadPump.h"
#include "jobs/TStaticThreadPool.h"

#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// The default pump, with a signal for each posted call, so a test knows a worker has handed
// something over.
class TCountingPump : public TDefaultMainThreadPump {
public:
    void Post(std::function<void()> call) override {
        TDefaultMainThreadPump::Post(std::move(call));
        ++Posted;
        PostedOnce.Raise();
    }
    std::atomic<int> Posted{0};
    TSignal PostedOnce;
};

class TInstalledPump {
public:
    explicit TInstalledPump(TMainThreadPump& pump) { TMainThreadPump::Install(&pump); }
    ~TInstalledPump() { TMainThreadPump::Install(nullptr); }
};

TEST(TMainThreadPump, SynchronizeOnTheMainThreadRunsAtOnce) {
    ASSERT_TRUE(TMainThreadPump::IsMainThread());
    bool ran = false;
    TMainThreadPump::Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// Nobody waits on the main thread: the handed-over body waits in the queue until the main
// thread runs pending calls, and the worker stays blocked until then.
TEST(TMainThreadPump, CallsHandedOverWhileNobodyWaitsRunAtProcessPending) {
    TCountingPump pump;
    TInstalledPump installed(pump);
    TWorkerCount workers(1);
    std::atomic<bool> ranOnMain{false}, ran{false};
    TSignal completed;
    {
        TStaticThreadPool pool;
        pool.SetSyncJobs(true);
        pool.SetSyncEvents(false);
        pool.SetOnJobCompleted([&] { completed.Raise(); });
        new TLambdaJob(pool, [&](TLambdaJob&) {
            ranOnMain = TMainThreadPump::IsMainThread();
            ran = true;
        });
        pool.ExecuteJobs(false);

        ASSERT_TRUE(pump.PostedOnce.Wait());
        EXPECT_FALSE(ran);
        EXPECT_FALSE(completed.IsRaised());
        pump.ProcessPending();
        EXPECT_TRUE(ran);
        EXPECT_TRUE(ranOnMain);
        ASSERT_TRUE(completed.Wait());
    }
    EXPECT_EQ(pump.Posted, 1);
}

// A caller on another thread waits without pumping; the synchronised body still runs on the
// main thread, which waits through the pump meanwhile.
TEST(TMainThreadPump, SyncJobsOfABatchWaitedForElsewhereRunOnTheMainThread) {
    TStaticThreadPool pool;
    pool.SetSyncJobs(true);
    TRecorder<bool> onMain;
    for (int i = 0; i < 2; ++i)
        new TLambdaJob(pool, [&](TLambdaJob&) { onMain.Add(TMainThreadPump::IsMainThread()); });
    std::atomic<bool> done{false};
    std::thread caller([&] {
        pool.ExecuteJobs(true);
        done = true;
        TMainThreadPump::Current().Wake();
    });
    TMainThreadPump::Current().WaitUntil([&] { return done.load(); });
    caller.join();
    EXPECT_EQ(onMain.Values(), std::vector<bool>(2, true));
}

TEST(TMainThreadPump, SynchronizeRaisesTheCallsExceptionInTheCallingThread) {
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        try {
            TMainThreadPump::Synchronize([] { throw std::runtime_error("raised on main"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
        TMainThreadPump::Current().Wake();
    });
    TMainThreadPump::Current().WaitUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(caught, "raised on main");
}

TEST(TMainThreadPump, InstallMakesTheCallingThreadTheMainThread) {
    TDefaultMainThreadPump pump;
    std::atomic<bool> otherIsMain{false};
    std::thread other([&] {
        TMainThreadPump::Install(&pump);
        otherIsMain = TMainThreadPump::IsMainThread();
        TMainThreadPump::Install(nullptr);
    });
    other.join();
    EXPECT_TRUE(otherIsMain);
    EXPECT_FALSE(TMainThreadPump::IsMainThread());
    TMainThreadPump::Install(nullptr); // back on the test's own thread
    EXPECT_TRUE(TMainThreadPump::IsMainThread());
    EXPECT_NE(&TMainThreadPump::Current(), &pump);
}

} // namespace
