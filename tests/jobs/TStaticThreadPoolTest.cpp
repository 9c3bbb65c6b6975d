/*
 * Tests TStaticThreadPool with small jobs whose bodies record what happened to them. A job enters
 * the pool's list through its constructor, which is why many results of new are dropped.
 * ExecuteJobs then runs the list as one batch, with true to wait for its end and with false to
 * return while it runs. The free mode decides whether jobs outlive the batch, so tests that read
 * job fields afterwards set mode 2. Recorders, atomics and signals bring results from the workers
 * back to the test.
 */
#include "jobs/TStaticThreadPool.h"
#include "jobs/EThreadPoolError.h"
#include "jobs/TMainThreadPump.h"
#include "jobs/TParamThread.h"

#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Priorities also sets the number of jobs. Requires may be shorter or empty: jobs without an entry
// require nothing.
struct TOrderCase {
    const char* Name;
    uint8_t Order;
    std::vector<int32_t> Priorities;
    std::vector<std::vector<int>> Requires; // per job: indices of the jobs it requires
    std::vector<int> Expected;              // tags in the order the bodies ran
};

class TJobOrderTest : public ::testing::TestWithParam<TOrderCase> {};

// With one worker the bodies run one after the other, in the order the jobs are handed out.
TEST_P(TJobOrderTest, HandsOutJobsInOrder) {
    const TOrderCase& c = GetParam();
    TWorkerCount workers(1);
    TStaticThreadPool pool;
    pool.SetJobOrder(c.Order);
    TRecorder<int> ran;
    std::vector<TLambdaJob*> jobs;
    for (std::size_t i = 0; i < c.Priorities.size(); ++i) {
        jobs.push_back(new TLambdaJob(
            pool, [&ran](TLambdaJob& job) { ran.Add(job.Tag); }, static_cast<int>(i)));
        jobs.back()->Priority = c.Priorities[i];
    }
    // Linked in a second pass, because a job may require a later one: in
    // DependenciesPassOverBlocked job 0 requires job 2, which has to exist first.
    for (std::size_t i = 0; i < c.Requires.size(); ++i)
        for (int required : c.Requires[i])
            jobs[i]->RequiredJobs.push_back(jobs[required]);

    // With the default free mode the jobs are gone after this call, so the pointers in jobs must
    // not be used below it.
    pool.ExecuteJobs(true);
    EXPECT_EQ(ran.Values(), c.Expected);
}

// With priorities 1, 5, 5, 3 jobs 1 and 2 tie and keep their list order, then come job 3 and job
// 0. In DependenciesPassOverBlocked job 0 waits for 2 and job 1 for 0, so only job 2 can start;
// its end frees job 0, whose end frees job 1.
INSTANTIATE_TEST_SUITE_P(
    Orders, TJobOrderTest,
    ::testing::Values(TOrderCase{"ListIgnoresPriority", 0, {1, 5, 5, 3}, {}, {0, 1, 2, 3}},
                      TOrderCase{"PriorityTiesToEarlier", 1, {1, 5, 5, 3}, {}, {1, 2, 3, 0}},
                      TOrderCase{
                          "DependenciesPassOverBlocked", 2, {0, 0, 0}, {{2}, {0}, {}}, {2, 0, 1}},
                      TOrderCase{"DependenciesWithoutAnyAreListOrder", 2, {9, 0, 5}, {}, {0, 1, 2}},
                      TOrderCase{"UnknownOrderIsListOrder", 7, {1, 5, 3}, {}, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The dependent job stands first in the list and there are workers enough for all three jobs, so
// nothing but order 2 keeps it from starting at once.
TEST(TStaticThreadPool, DependentJobStartsOnlyAfterItsRequiredJobCompleted) {
    TWorkerCount workers(3);
    TStaticThreadPool pool;
    pool.SetJobOrder(2);
    pool.SetJobFreeMode(2);
    std::atomic<bool> requiredWasDone{false};
    // Still null when the dependent job's lambda is made, hence the capture by reference: the body
    // reads the pointer during ExecuteJobs, after it was set.
    TLambdaJob* required = nullptr;
    auto* dependent =
        new TLambdaJob(pool, [&](TLambdaJob&) { requiredWasDone = required->Completed.load(); });
    required = new TLambdaJob(pool, [](TLambdaJob&) {});
    auto* other = new TLambdaJob(pool, [](TLambdaJob&) {});
    dependent->RequiredJobs.push_back(required);

    pool.ExecuteJobs(true);
    EXPECT_TRUE(requiredWasDone);
    EXPECT_TRUE(dependent->Completed && required->Completed && other->Completed);
}

// KeepsJobs: the jobs are still in the pool after the batch. FreesEachAtOnce: a job is freed
// during the batch, before the next one completes.
struct TFreeModeCase {
    uint8_t Mode;
    bool KeepsJobs;
    bool FreesEachAtOnce;
};

class TJobFreeModeTest : public ::testing::TestWithParam<TFreeModeCase> {};

TEST_P(TJobFreeModeTest, FreesJobsByMode) {
    const TFreeModeCase& c = GetParam();
    TWorkerCount workers(1);
    // Declared outside the block below, as the jobs count themselves here when the pool's
    // destruction frees them.
    std::atomic<int> destroyed{0};
    TRecorder<int> destroyedAtEvent;
    {
        TStaticThreadPool pool;
        pool.SetJobFreeMode(c.Mode);
        pool.SetSyncEvents(false);
        // Notes at each completion how many jobs were destroyed before it. With a single worker
        // raising the events itself, the numbers come in job order.
        pool.SetOnJobCompleted([&] { destroyedAtEvent.Add(destroyed.load()); });
        for (int i = 0; i < 4; ++i)
            new TLambdaJob(
                pool, [](TLambdaJob&) {}, i, &destroyed);

        pool.ExecuteJobs(true);
        const std::vector<int> each{0, 1, 2, 3};
        // In mode 1 the events see 0, 1, 2, 3: a job still exists during its own event and is gone
        // by the next one. In the other modes nothing is freed before the last event, which gives
        // four zeros.
        EXPECT_EQ(destroyedAtEvent.Values(), c.FreesEachAtOnce ? each : std::vector<int>(4, 0));
        EXPECT_EQ(pool.JobCount(), c.KeepsJobs ? 4u : 0u);
        EXPECT_EQ(destroyed, c.KeepsJobs ? 0 : 4);
        EXPECT_FALSE(pool.IsBusy());
        EXPECT_EQ(pool.LastJob() != nullptr, c.KeepsJobs); // never left dangling
    }
    // Kept jobs go with the pool, so the count rises from 0 to 4 here. In modes 0 and 1 it was 4
    // already and must stay so: a higher number would mean a job destroyed twice.
    EXPECT_EQ(destroyed, 4);
}

// Mode 9 stands for values without a meaning of their own; they keep the jobs, as mode 2 does.
INSTANTIATE_TEST_SUITE_P(Modes, TJobFreeModeTest,
                         ::testing::Values(TFreeModeCase{0, false, false},
                                           TFreeModeCase{1, false, true},
                                           TFreeModeCase{2, true, false},
                                           TFreeModeCase{9, true, false}));

// Mode 1 frees first while third still has it in RequiredJobs, and order 2 has to consult that
// list before third may start. The chain allows just one order, 1, 2, 3, even with two workers.
TEST(TStaticThreadPool, FreeModeOneKeepsDependencyListsValid) {
    TWorkerCount workers(2);
    TStaticThreadPool pool;
    pool.SetJobOrder(2);
    pool.SetJobFreeMode(1);
    TRecorder<int> ran;
    auto* first = new TLambdaJob(
        pool, [&](TLambdaJob& job) { ran.Add(job.Tag); }, 1);
    auto* second = new TLambdaJob(
        pool, [&](TLambdaJob& job) { ran.Add(job.Tag); }, 2);
    auto* third = new TLambdaJob(
        pool, [&](TLambdaJob& job) { ran.Add(job.Tag); }, 3);
    second->RequiredJobs.push_back(first);
    third->RequiredJobs = {first, second};

    pool.ExecuteJobs(true);
    EXPECT_EQ(ran.Values(), (std::vector<int>{1, 2, 3}));
}

// Jobs kept by mode 2 stay marked as started and completed, and ExecuteJobs passes over them.
// ResetJobs clears the marks and times, which makes the same objects ready for another batch.
TEST(TStaticThreadPool, KeptJobsRunAgainAfterResetJobs) {
    TWorkerCount workers(2);
    TStaticThreadPool pool;
    pool.SetJobFreeMode(2);
    std::atomic<int> runs{0};
    for (int i = 0; i < 3; ++i)
        new TLambdaJob(pool, [&](TLambdaJob&) { ++runs; });
    pool.ExecuteJobs(true);
    ASSERT_EQ(runs, 3);
    EXPECT_FALSE(pool.IsBusy());

    // Without a reset every job has run already: nothing to do, and no wait.
    pool.ExecuteJobs(true);
    EXPECT_EQ(runs, 3);

    pool.ResetJobs();
    for (TThreadJob* job : pool.Jobs()) {
        EXPECT_FALSE(job->Started);
        EXPECT_FALSE(job->Completed);
        EXPECT_EQ(job->StartedAt, 0u);
        EXPECT_EQ(job->CompletedAt, 0u);
    }
    pool.ExecuteJobs(true);
    EXPECT_EQ(runs, 6);
    // The counters describe the latest batch and are no running sum: 3, although six bodies have
    // run by now.
    EXPECT_EQ(pool.CompletedCount(), 3);
    EXPECT_EQ(pool.TotalCount(), 3);
}

TEST(TStaticThreadPool, ResetJobsOnBusyPoolRaisesAndChangesNothing) {
    TWorkerCount workers(1);
    TStaticThreadPool pool;
    pool.SetJobFreeMode(2);
    TSignal entered, release;
    auto* job = new TLambdaJob(pool, [&](TLambdaJob&) {
        entered.Raise();
        release.Wait();
    });
    pool.ExecuteJobs(false);
    // From here the body is known to have begun and to hold the only worker at release, so the
    // pool is busy for the checks that follow. Without this wait ResetJobs might be called before
    // the job had started.
    ASSERT_TRUE(entered.Wait());

    EXPECT_TRUE(pool.IsBusy());
    try {
        pool.ResetJobs();
        ADD_FAILURE() << "ResetJobs on a busy pool did not raise";
    } catch (const EThreadPoolBusy& e) {
        EXPECT_STREQ(e.what(), "The thread pool is currently busy, you need to wait until you can "
                               "reset the jobs.");
    }
    // The refusal has to come before any job is touched, or the running job would lose its mark
    // and start time.
    EXPECT_TRUE(job->Started);
    EXPECT_NE(job->StartedAt, 0u);
    release.Raise(); // the pool's destruction waits for the body
}

TEST(TStaticThreadPool, SuspendedPoolRefusesToExecuteAndNests) {
    TStaticThreadPool pool;
    auto* job = new TLambdaJob(pool, [](TLambdaJob&) {});
    pool.Resume(); // not suspended: nothing changes
    EXPECT_EQ(pool.SuspendCount(), 0);

    // The count goes 0, 1, 2 and back to 1, so one Resume is not enough. Had the Resume above
    // taken it to -1, it would be 0 here and the pool would run.
    pool.Suspend();
    pool.Suspend();
    pool.Resume();
    EXPECT_TRUE(pool.IsSuspended());
    try {
        pool.ExecuteJobs(true);
        ADD_FAILURE() << "ExecuteJobs on a suspended pool did not raise";
    } catch (const EThreadPoolSuspended& e) {
        EXPECT_STREQ(e.what(),
                     "The thread pool is currently suspended, you need to resume it first.");
    }
    EXPECT_FALSE(job->Started);
    // The refused call has not begun a batch: no job was started or counted, and the same job can
    // run after the last Resume.
    EXPECT_EQ(pool.TotalCount(), 0);

    pool.Resume();
    EXPECT_FALSE(pool.IsSuspended());
    pool.ExecuteJobs(true);
    EXPECT_EQ(pool.CompletedCount(), 0); // mode 0: batch over, counters cleared
    EXPECT_EQ(pool.JobCount(), 0u);
}

TEST(TStaticThreadPool, SuspensionTakesEffectBeforeTheNextJob) {
    TWorkerCount workers(1);
    TStaticThreadPool pool;
    pool.SetJobFreeMode(2);
    // The events run on the worker and so do not depend on the main thread, which waits on signals
    // below.
    pool.SetSyncEvents(false);
    TSignal firstDone, allDone;
    // CompletedCount already includes the job the event is for: 1 at the first event, which raises
    // firstDone, and 2 at the second, which raises allDone.
    pool.SetOnJobCompleted([&] { (pool.CompletedCount() == 1 ? firstDone : allDone).Raise(); });
    // Suspending from inside the first body makes the moment certain: the batch is running, and
    // the one worker cannot have taken the second job yet.
    new TLambdaJob(pool, [&](TLambdaJob&) { pool.Suspend(); });
    auto* second = new TLambdaJob(pool, [](TLambdaJob&) {});
    pool.ExecuteJobs(false);

    ASSERT_TRUE(firstDone.Wait());
    EXPECT_FALSE(second->Started);
    // A suspended batch is not over: the second job still counts as pending and the pool as busy
    // until Resume lets the worker go on.
    EXPECT_EQ(pool.PendingCount(), 1);
    EXPECT_TRUE(pool.IsBusy());

    pool.Resume();
    ASSERT_TRUE(allDone.Wait());
    EXPECT_TRUE(second->Completed);
}

TEST(TStaticThreadPool, DestroyingASuspendedPoolStopsItsWorkers) {
    auto pool = std::make_unique<TStaticThreadPool>();
    pool->Suspend();
    pool.reset(); // must not wait for a Resume (a hang fails by the test's time limit)
}

TEST(TStaticThreadPool, EventRunsOnMainThreadUnlessToldOtherwise) {
    for (const bool syncEvents : {true, false}) {
        SCOPED_TRACE(syncEvents ? "SyncEvents" : "worker events");
        TStaticThreadPool pool;
        pool.SetSyncEvents(syncEvents);
        TRecorder<bool> onMain, onJobsWorker;
        pool.SetOnJobCompleted([&] {
            onMain.Add(TMainThreadPump::IsMainThread());
            // LastJob has to be usable inside the event even though the default mode frees the
            // jobs. The comparison below is true only if the event runs on the thread that was
            // given the job; on the main thread it is false.
            TThreadJob* last = pool.LastJob();
            onJobsWorker.Add(last && last->Completed &&
                             last->Thread.load()->GetId() == std::this_thread::get_id());
        });
        for (int i = 0; i < 3; ++i)
            new TLambdaJob(pool, [](TLambdaJob&) {});
        pool.ExecuteJobs(true);
        EXPECT_EQ(onMain.Values(), std::vector<bool>(3, syncEvents));
        EXPECT_EQ(onJobsWorker.Values(), std::vector<bool>(3, !syncEvents));
    }
}

TEST(TStaticThreadPool, SyncJobsRunOnTheWaitingMainThread) {
    TStaticThreadPool pool;
    pool.SetSyncJobs(true);
    pool.SetJobFreeMode(2);
    TRecorder<bool> onMain;
    for (int i = 0; i < 3; ++i)
        new TLambdaJob(pool, [&](TLambdaJob&) { onMain.Add(TMainThreadPump::IsMainThread()); });
    // The bodies need the main thread, which is inside this call, so the wait has to run them
    // itself; if it merely blocked, the batch would never end.
    pool.ExecuteJobs(true);
    EXPECT_EQ(onMain.Values(), std::vector<bool>(3, true));
    for (TThreadJob* job : pool.Jobs())
        EXPECT_NE(job->Thread.load(), nullptr); // still handed to a worker
}

// With one worker the second job fails before the third. The third body still runs, which shows
// that the worker survived, but its exception is not the one reported. The two exception types are
// unrelated, so a reported logic_error would escape the catch and fail the test.
TEST(TStaticThreadPool, ThrowingBodyEndsItsJobAndTheWorkerLivesOn) {
    TWorkerCount workers(1);
    TStaticThreadPool pool;
    pool.SetJobFreeMode(2);
    // A plain bool is enough, as it changes only between batches, when no body is running.
    bool fail = true;
    std::atomic<int> ran{0};
    new TLambdaJob(pool, [&](TLambdaJob&) { ++ran; });
    new TLambdaJob(pool, [&](TLambdaJob&) {
        ++ran;
        if (fail)
            throw std::runtime_error("first failure");
    });
    new TLambdaJob(pool, [&](TLambdaJob&) {
        ++ran;
        if (fail)
            throw std::logic_error("second failure");
    });

    try {
        pool.ExecuteJobs(true);
        ADD_FAILURE() << "the job's exception was not reported";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first failure");
    }
    EXPECT_EQ(ran, 3);
    EXPECT_FALSE(pool.IsBusy());
    EXPECT_EQ(pool.CompletedCount(), 3);
    for (TThreadJob* job : pool.Jobs())
        EXPECT_TRUE(job->Completed);
    // Throwing from ExecuteJobs does not use up the error: it can be read until a later batch ends
    // without one.
    EXPECT_TRUE(pool.LastBatchError());
    EXPECT_EQ(pool.GetThreads(), 1);

    fail = false;
    pool.ResetJobs();
    pool.ExecuteJobs(true);
    EXPECT_EQ(ran, 6);
    EXPECT_FALSE(pool.LastBatchError());
}

TEST(TStaticThreadPool, ThrowingSyncBodyOrEventIsReportedLikeABody) {
    for (const bool inEvent : {false, true}) {
        SCOPED_TRACE(inEvent ? "event" : "synchronised body");
        TStaticThreadPool pool;
        // One of the two throws in each round: the body, sent to the main thread, or the event,
        // which runs there by default.
        pool.SetSyncJobs(!inEvent);
        if (inEvent)
            pool.SetOnJobCompleted([] { throw std::runtime_error("failed on main"); });
        new TLambdaJob(pool, [&](TLambdaJob&) {
            if (!inEvent)
                throw std::runtime_error("failed on main");
        });
        EXPECT_THROW(pool.ExecuteJobs(true), std::runtime_error);
        EXPECT_FALSE(pool.IsBusy());
        // A failure must not cut the end of the batch short: the default mode still frees the job.
        EXPECT_EQ(pool.JobCount(), 0u);
    }
}

// No job will complete here and end the batch, so ExecuteJobs has to see the empty list itself, or
// a waiting call would hang.
TEST(TStaticThreadPool, EmptyJobListReturnsAtOnce) {
    TStaticThreadPool pool;
    pool.ExecuteJobs(true);
    pool.ExecuteJobs(false);
    EXPECT_FALSE(pool.IsBusy());
    EXPECT_FALSE(pool.Waiting());
    EXPECT_EQ(pool.TotalCount(), 0);
}

struct TFreeWhenDoneCase {
    bool Wait;
    int Jobs;
};

class TFreeWhenDoneTest : public ::testing::TestWithParam<TFreeWhenDoneCase> {};

// The pool's destruction starts with the derived destructor and ends with freeing the jobs.
class TWatchedPool : public TStaticThreadPool {
public:
    explicit TWatchedPool(TSignal& freed) : FFreed(freed) {}
    // Tells that the pool's destruction has begun, not that its jobs are gone; TWatchedJob reports
    // those.
    ~TWatchedPool() override { FFreed.Raise(); }

private:
    TSignal& FFreed;
};

class TWatchedJob : public TThreadJob {
public:
    TWatchedJob(TBaseThreadPool& pool, std::atomic<int>& count, int total, TSignal& allFreed)
        : TThreadJob(pool), FCount(count), FTotal(total), FAllFreed(allFreed) {}
    ~TWatchedJob() override {
        // The increment is atomic, so exactly one destructor gets the value FTotal and raises the
        // signal, whichever threads free the jobs.
        if (++FCount == FTotal)
            FAllFreed.Raise();
    }
    void ProcessJob() override {}

private:
    std::atomic<int>& FCount;
    int FTotal;
    TSignal& FAllFreed;
};

// After ExecuteJobs the pool may be freed at any moment, so the test learns its fate through
// signals and a counter of its own and does not touch the pool again.
TEST_P(TFreeWhenDoneTest, PoolFreesItselfAfterItsLastJob) {
    const TFreeWhenDoneCase& c = GetParam();
    TWorkerCount workers(2);
    std::atomic<int> destroyed{0};
    TSignal poolFreed, jobsFreed;
    auto* pool = new TWatchedPool(poolFreed);
    pool->SetFreeWhenDone(true);
    pool->SetJobFreeMode(2); // the jobs stay until the pool itself goes
    for (int i = 0; i < c.Jobs; ++i)
        new TWatchedJob(*pool, destroyed, c.Jobs, jobsFreed);
    pool->ExecuteJobs(c.Wait); // the pool is not ours any more
    if (c.Jobs == 0) {
        // Checked without waiting, since the pool must be gone before ExecuteJobs returns. With no
        // jobs no destructor would ever raise jobsFreed, hence the early return.
        EXPECT_TRUE(poolFreed.IsRaised()); // an empty batch is over at once
        return;
    }
    ASSERT_TRUE(poolFreed.Wait());
    // Also keeps this function from returning while job destructors still use its local counter
    // and signal.
    ASSERT_TRUE(jobsFreed.Wait());
    EXPECT_EQ(destroyed, c.Jobs);
}

INSTANTIATE_TEST_SUITE_P(Modes, TFreeWhenDoneTest,
                         ::testing::Values(TFreeWhenDoneCase{false, 3}, TFreeWhenDoneCase{true, 3},
                                           TFreeWhenDoneCase{false, 0}));

} // namespace
