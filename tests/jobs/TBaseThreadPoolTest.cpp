#include "jobs/TMainThreadPump.h"
#include "jobs/TParamThread.h"
#include "jobs/TStaticThreadPool.h"

#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>

namespace {

// Sets an environment variable for one scope and puts the old state back.
class TEnvironment {
public:
    TEnvironment(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) {
            FHadValue = true;
            FOld = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TEnvironment() {
        if (FHadValue)
            setenv(FName, FOld.c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    const char* FName;
    bool FHadValue = false;
    std::string FOld;
};

TEST(TBaseThreadPool, NewPoolRunsAsManyWorkersAsTheProcessorCountSays) {
    TWorkerCount restore(NumberOfOptimalThreads.load());
    TEnvironment env("NUMBER_OF_PROCESSORS", "3");
    SetNumberOfOptimalThreads();
    ASSERT_EQ(NumberOfOptimalThreads, 3);
    TStaticThreadPool pool;
    EXPECT_EQ(pool.GetThreads(), 3);
}

TEST(TBaseThreadPool, SetThreadsChangesTheWorkersOnlyForANewCount) {
    TWorkerCount workers(2);
    TStaticThreadPool pool;
    for (const int32_t ignored : {0, -1, 2}) {
        pool.SetThreads(ignored);
        EXPECT_EQ(pool.GetThreads(), 2) << ignored;
    }
    pool.SetThreads(4);
    EXPECT_EQ(pool.GetThreads(), 4);
    pool.SetThreads(1);
    EXPECT_EQ(pool.GetThreads(), 1);

    // Whatever was started or stopped, the pool still runs a batch, now on its one worker.
    pool.SetJobFreeMode(2);
    for (int i = 0; i < 4; ++i)
        new TLambdaJob(pool, [](TLambdaJob&) {});
    pool.ExecuteJobs(true);
    std::set<std::thread::id> usedWorkers;
    for (TThreadJob* job : pool.Jobs())
        usedWorkers.insert(job->Thread.load()->GetId());
    EXPECT_EQ(usedWorkers.size(), 1u);
}

// A batch of one job goes to the worker that idled last, not to each worker in turn: one warm
// thread serves a run of small batches. A batch of several still spreads over the workers.
TEST(TBaseThreadPool, NewWorkGoesToTheWorkerThatIdledLast) {
    TWorkerCount workers(3);
    TStaticThreadPool pool;
    pool.SetJobFreeMode(1);
    std::set<std::thread::id> used;
    for (int i = 0; i < 6; ++i) {
        new TLambdaJob(pool, [&](TLambdaJob& job) { used.insert(job.Thread.load()->GetId()); });
        pool.ExecuteJobs(true);
    }
    EXPECT_EQ(used.size(), 1u);

    TRecorder<std::thread::id> together;
    std::atomic<int> arrived{0};
    for (int i = 0; i < 3; ++i)
        new TLambdaJob(pool, [&](TLambdaJob& job) {
            together.Add(job.Thread.load()->GetId());
            ++arrived;
            while (arrived.load() < 3) // each job holds its worker until all three run
                std::this_thread::yield();
        });
    pool.ExecuteJobs(true);
    const auto ids = together.Values();
    EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), 3u);
}

// Shrinking a pool in the middle of a batch stops the workers after their jobs; the jobs nobody
// took yet must still run on the new workers. The bodies hand a call to the main thread, which
// runs it only while SetThreads waits for the old workers, so at that moment two jobs are
// taken and the third is certainly still pending.
TEST(TBaseThreadPool, ShrinkingDuringABatchLeavesPendingJobsToTheNewWorkers) {
    TWorkerCount workers(2);
    TStaticThreadPool pool;
    pool.SetSyncEvents(false);
    std::atomic<bool> done{false};
    pool.SetOnJobCompleted([&] {
        if (pool.CompletedCount() == 3) {
            done = true;
            TMainThreadPump::Current().Wake();
        }
    });
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i)
        new TLambdaJob(pool, [&](TLambdaJob&) {
            TMainThreadPump::Synchronize([] {});
            ++ran;
        });
    pool.ExecuteJobs(false);
    pool.SetThreads(1);
    EXPECT_EQ(pool.GetThreads(), 1);
    TMainThreadPump::Current().WaitUntil([&] { return done.load(); });
    EXPECT_EQ(ran, 3);
}

} // namespace
