/*
 * Runs batches through DoJobs and checks what the bodies saw, what the call returned and what
 * state the runner was left in. The bodies run on worker threads, so results that several jobs
 * write go through atomics, a TRecorder or a mutex; once a waited call has returned, the test can
 * read plain locals. The connection tests give the runner a fake that writes each call to a log
 * outliving it, and the progress tests use a fake that records which thread advances it.
 */
#include "jobs/TJobRunner.h"
#include "jobs/TJobProgress.h"
#include "jobs/TMainThreadPump.h"
#include "jobs/TStaticThreadPool.h"

#include "JobTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TJobRunner, EmptyParameterListRunsNothing) {
    TJobRunner runner("", true);
    bool called = false;
    EXPECT_FALSE(runner.DoJobs({}, true, [&](TCustomThreadJob&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(runner.Pool(), nullptr);
}

// Three jobs run at the same time: each body waits until all three have arrived.
TEST(TJobRunner, OneJobPerParameterRunningConcurrentlyOffTheCallingThread) {
    // One worker for each job: with fewer, the bodies that have started would wait out their 20
    // seconds for one that cannot start.
    TWorkerCount workers(3);
    TJobRunner runner("", true);
    int a = 10, b = 20, c = 30;
    std::mutex mutex;
    std::condition_variable arrived;
    int present = 0;
    TRecorder<std::pair<int32_t, int>> seen;
    std::atomic<int> returned{0}, onCaller{0}, metTheOthers{0};
    const auto caller = std::this_thread::get_id();
    const bool result = runner.DoJobs({&a, &b, &c}, true, [&](TCustomThreadJob& job) {
        if (std::this_thread::get_id() == caller)
            ++onCaller;
        // Id is the parameter's position in the list, so &b arrives as job 1 with value 20. Param
        // is an untyped pointer; the cast must match what was put in the list.
        seen.Add({job.Id, *static_cast<int*>(job.Param)});
        std::unique_lock lock(mutex);
        ++present;
        arrived.notify_all();
        // Waiting gives up the mutex, which lets the other bodies in to raise the count to 3.
        if (arrived.wait_for(lock, std::chrono::seconds(20), [&] { return present == 3; }))
            ++metTheOthers;
        ++returned;
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(returned, 3); // DoJobs waited for every body
    EXPECT_EQ(metTheOthers, 3);
    EXPECT_EQ(onCaller, 0);
    auto pairs = seen.Values();
    // The jobs arrive in no fixed order, so the pairs are sorted by Id before the comparison.
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int>>{{0, 10}, {1, 20}, {2, 30}}));
    EXPECT_EQ(runner.Pool(), nullptr); // freed before DoJobs returned
}

TEST(TJobRunner, JobsAreHandedOutInParameterOrder) {
    // With a single worker the order of running is the order of handing out; more workers could
    // record the ids in another order.
    TWorkerCount workers(1);
    TJobRunner runner;
    int params[4] = {};
    TRecorder<int32_t> ids;
    void* list[4] = {&params[0], &params[1], &params[2], &params[3]};
    runner.DoJobs(std::span<void* const>(list), true,
                  [&](TCustomThreadJob& job) { ids.Add(job.Id); });
    EXPECT_EQ(ids.Values(), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(TJobRunner, CallWithoutABodyUsesTheLastOne) {
    TJobRunner runner;
    int x = 0;
    std::atomic<int> calls{0};
    runner.DoJobs({&x}, true, [&](TCustomThreadJob&) { ++calls; });
    // Runs the closure kept from the call before, which still refers to calls: a stored body needs
    // its captures alive for as long as it may be used again.
    runner.DoJobs({&x}, true);
    EXPECT_EQ(calls, 2);

    TJobRunner fresh; // never given a body: the job runs and does nothing
    EXPECT_TRUE(fresh.DoJobs({&x}, true));
}

TEST(TJobRunner, BodyExceptionReachesTheCallerAfterTheBatch) {
    TWorkerCount workers(2);
    TJobRunner runner;
    int first = 1, second = 2;
    std::atomic<int> ran{0};
    // Job 0 throws, yet job 1 must still run, so ran reaches 2 before the exception leaves DoJobs.
    // The catch also compares the message, which shows that the original exception arrives.
    try {
        runner.DoJobs({&first, &second}, true, [&](TCustomThreadJob& job) {
            ++ran;
            if (job.Id == 0)
                throw std::runtime_error("cannot read");
        });
        ADD_FAILURE() << "DoJobs swallowed the body's exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot read");
    }
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(runner.Pool(), nullptr);
    // A failed batch must not spoil the runner for the next one.
    EXPECT_TRUE(runner.DoJobs({&first}, true, [](TCustomThreadJob&) {}));
}

// Waited batches share kept pools: what one batch does to its pool must not reach the next.
TEST(TJobRunner, EachBatchStartsFromAFreshPoolsState) {
    int x = 0;
    {
        TWorkerCount workers(2);
        TJobRunner runner;
        runner.DoJobs({&x}, true, [&](TCustomThreadJob&) {
            runner.Pool()->Suspend(); // left suspended when the batch ends
        });
        // Has to run although the batch before left its pool suspended, and leaves a changed job
        // order for the third batch to find.
        runner.DoJobs({&x}, true, [&](TCustomThreadJob&) { runner.Pool()->SetJobOrder(1); });
        std::atomic<int> ran{0};
        TStaticThreadPool* seen = nullptr;
        EXPECT_NO_THROW(runner.DoJobs({&x}, true, [&](TCustomThreadJob&) {
            // The pool is noted inside the body because Pool() is null again once DoJobs returns.
            // The checks below read it after the batch, which relies on a kept pool outliving its
            // batch.
            seen = runner.Pool();
            ++ran;
        }));
        EXPECT_EQ(ran, 1);
        ASSERT_NE(seen, nullptr);
        EXPECT_FALSE(seen->IsSuspended());
        EXPECT_EQ(seen->JobOrder(), 0);
        EXPECT_EQ(seen->GetThreads(), 2);
    }
    // The number of workers follows the setting of the moment, not that of a kept pool.
    TWorkerCount workers(3);
    TJobRunner runner;
    int32_t threads = 0;
    // The block above ran its batches with 2 workers; this one must report 3, even if a pool from
    // there is used again.
    runner.DoJobs({&x}, true, [&](TCustomThreadJob&) { threads = runner.Pool()->GetThreads(); });
    EXPECT_EQ(threads, 3);
}

// The kept pools' workers do not survive a fork: the child must start its own.
TEST(TJobRunner, AForkedChildRunsBatchesOfItsOwn) {
    TJobRunner runner;
    int x = 0;
    runner.DoJobs({&x}, true, [](TCustomThreadJob&) {}); // leaves a kept pool behind
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // A fork copies only the calling thread, so the child has the kept pool's memory but none of
    // its workers. A batch handed to that pool would find nobody to run it.
    if (child == 0) {
        TJobRunner inChild;
        std::atomic<int> ran{0};
        inChild.DoJobs({&x, &x}, true, [&](TCustomThreadJob&) { ++ran; });
        // Leaves without running the parent's exit handlers or the rest of the test program a
        // second time. The exit status is the only result the parent sees: 0 if both jobs ran,
        // otherwise 3.
        _exit(ran == 2 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only for a normal exit, so a child killed by a signal has to
    // fail here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(runner.DoJobs({&x}, true, [](TCustomThreadJob&) {})); // and so does the parent
}

TEST(TJobRunner, BatchNotWaitedForRunsAndLetsGoOfItsPool) {
    TJobRunner runner;
    int x = 5;
    TSignal ran;
    std::atomic<int> value{0};
    EXPECT_TRUE(runner.DoJobs({&x}, false, [&](TCustomThreadJob& job) {
        // Stored before the signal is raised, so the test finds the value once Wait returns.
        value = *static_cast<int*>(job.Param);
        ran.Raise();
    }));
    // Null as soon as DoJobs returns, though the job may not have run yet.
    EXPECT_EQ(runner.Pool(), nullptr);
    ASSERT_TRUE(ran.Wait());
    EXPECT_EQ(value, 5);
}

// A connection that logs what is done to it.
struct TConnectionLog {
    std::vector<std::string> Calls;
    bool OpenFails = false;
    // Makes Open succeed without a connection coming up, unlike OpenFails, which makes it throw.
    bool StaysClosed = false;
};

// The log is held by reference and the destructor writes to it too, so it must outlive the runner
// that owns the connection.
class TFakeConnection : public TJobConnection {
public:
    explicit TFakeConnection(TConnectionLog& log) : FLog(log) {}
    ~TFakeConnection() override { FLog.Calls.push_back("free"); }
    void SetLoginPrompt(bool value) override {
        FLog.Calls.push_back(std::string("prompt ") + (value ? "on" : "off"));
    }
    void SetConnectionString(const std::string& value) override {
        FLog.Calls.push_back("string " + value);
    }
    void Open() override {
        FLog.Calls.push_back("open");
        // Thrown after the call is logged and before FOpen changes: a failed open shows in the log
        // and the connection stays closed.
        if (FLog.OpenFails)
            throw std::runtime_error("server not found");
        FOpen = !FLog.StaysClosed;
    }
    void Close() override {
        FLog.Calls.push_back("close");
        FOpen = false;
    }
    bool Connected() const override { return FOpen; }
    void Cancel() override { FLog.Calls.push_back("cancel"); }

private:
    TConnectionLog& FLog;
    bool FOpen = false;
};

// The factory refers to the log, so the log must also outlive the factory and each connection made
// by it.
TJobConnectionFactory FactoryFor(TConnectionLog& log) {
    return [&log] { return std::make_unique<TFakeConnection>(log); };
}

using TCalls = std::vector<std::string>;

TEST(TJobRunner, EmptyConnectionStringMakesNoConnection) {
    TConnectionLog log;
    TJobRunner runner("", true, FactoryFor(log));
    EXPECT_EQ(runner.Connection(), nullptr);
    EXPECT_FALSE(runner.Connected());
    // With no connection to open, the request is ignored rather than reported as an error.
    runner.SetConnected(true);
    EXPECT_FALSE(runner.Connected());
    EXPECT_TRUE(log.Calls.empty());
}

TEST(TJobRunner, ConnectionIsSetUpOpenedClosedAndCancelledOnDestruction) {
    TConnectionLog log;
    {
        TJobRunner runner("Provider=x;Data Source=y", true, FactoryFor(log));
        ASSERT_NE(runner.Connection(), nullptr);
        EXPECT_TRUE(runner.Connected());
        // The order counts: the prompt is switched off and the string set before the connection is
        // opened.
        EXPECT_EQ(log.Calls, (TCalls{"prompt off", "string Provider=x;Data Source=y", "open"}));

        runner.SetConnected(true); // already open: nothing happens
        EXPECT_EQ(log.Calls.size(), 3u);
        runner.SetConnected(false);
        EXPECT_FALSE(runner.Connected());
        EXPECT_EQ(log.Calls.back(), "close");
        // Emptied so that only the destructor's calls are compared. The connection is already
        // closed at this point, and the runner still cancels before it frees.
        log.Calls.clear();
    }
    EXPECT_EQ(log.Calls, (TCalls{"cancel", "free"}));
}

TEST(TJobRunner, ConnectedFollowsWhatTheConnectionReports) {
    TConnectionLog closed;
    // Passing false sets the connection up but does not open it.
    TJobRunner notAsked("dsn", false, FactoryFor(closed));
    EXPECT_FALSE(notAsked.Connected());
    EXPECT_EQ(closed.Calls, (TCalls{"prompt off", "string dsn"}));

    TConnectionLog refusing;
    // Open returns normally but the connection stays down. Connected must then be false, so the
    // runner has to ask the connection instead of remembering that it called Open.
    refusing.StaysClosed = true;
    TJobRunner runner("dsn", true, FactoryFor(refusing));
    EXPECT_FALSE(runner.Connected());
    EXPECT_EQ(refusing.Calls.back(), "open");
}

TEST(TJobRunner, ConnectionFailuresLeaveTheConstructor) {
    TConnectionLog log;
    log.OpenFails = true;
    // When a constructor throws, the object's own destructor does not run, so the connection must
    // be freed on the way out; the last log entry shows that it was.
    EXPECT_THROW(TJobRunner("dsn", true, FactoryFor(log)), std::runtime_error);
    EXPECT_EQ(log.Calls.back(), "free"); // the half-made connection is not leaked
    // A connection string without a factory is refused, even when the connection is not to be
    // opened.
    EXPECT_THROW(TJobRunner("dsn", false), std::invalid_argument);
}

// Records for each step whether it came on the main thread, and sets a flag when destroyed so that
// a test can tell who freed it. Both targets are references and must outlive it.
class TFakeProgress : public TJobProgress {
public:
    TFakeProgress(TRecorder<bool>& onMain, bool& freed) : FOnMain(onMain), FFreed(freed) {}
    ~TFakeProgress() override { FFreed = true; }
    void Continue(bool restart) override {
        EXPECT_FALSE(restart);
        FOnMain.Add(TMainThreadPump::IsMainThread());
    }

private:
    TRecorder<bool>& FOnMain;
    bool& FFreed;
};

TEST(TJobRunner, OnJobDoneDoesNothingWithTheDefaults) {
    TJobRunner runner;
    TRecorder<bool> steps;
    bool freed = false;
    TFakeProgress progress(steps, freed);
    runner.Progress = &progress;
    // OnJobDone is called after each job, but with SuppressJobDone left at its default it neither
    // advances the progress nor lets go of it.
    runner.OnJobCompleted = [&runner] { runner.OnJobDone(); };
    int x = 0;
    runner.DoJobs({&x, &x}, true, [](TCustomThreadJob&) {});
    EXPECT_TRUE(steps.Values().empty());
    EXPECT_EQ(runner.Progress, &progress);
}

TEST(TJobRunner, OnJobDoneAdvancesOnTheMainThreadAndFreesOwnedProgressAtTheEnd) {
    TJobRunner runner;
    TRecorder<bool> steps;
    bool freed = false;
    runner.Progress = new TFakeProgress(steps, freed);
    runner.OwnsProgress = true;
    runner.SuppressJobDone = false;
    TRecorder<bool> progressLeft;
    // Noted right after OnJobDone: of three jobs, the first two leave the progress in place, and
    // the last frees it and clears the pointer, giving true, true, false.
    runner.OnJobCompleted = [&] {
        runner.OnJobDone();
        progressLeft.Add(runner.Progress != nullptr);
    };
    int x = 0;
    runner.DoJobs({&x, &x, &x}, true, [](TCustomThreadJob&) {});
    // Three steps for three jobs, each on the main thread although the bodies ran on workers.
    EXPECT_EQ(steps.Values(), std::vector<bool>(3, true));
    EXPECT_EQ(progressLeft.Values(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(freed);
    EXPECT_EQ(runner.Progress, nullptr);
}

TEST(TJobRunner, ProgressIsNotAdvancedWhenToldNotTo) {
    TJobRunner runner;
    TRecorder<bool> steps;
    bool freed = false;
    TFakeProgress progress(steps, freed);
    runner.Progress = &progress;
    runner.SuppressJobDone = false;
    // Suppression is off here, so AdvanceProgress alone keeps Continue from being called.
    runner.AdvanceProgress = false;
    runner.OnJobCompleted = [&runner] { runner.OnJobDone(); };
    int x = 0;
    runner.DoJobs({&x}, true, [](TCustomThreadJob&) {});
    EXPECT_TRUE(steps.Values().empty());
    EXPECT_FALSE(freed); // not owned: never freed by the runner
}

TEST(TJobRunner, DestroyingTheRunnerFreesOwnedProgressOnly) {
    TRecorder<bool> steps;
    bool ownedFreed = false, borrowedFreed = false;
    // Lives on the stack and outlasts both runners; a runner that deleted it would corrupt memory.
    TFakeProgress borrowed(steps, borrowedFreed);
    {
        // Neither runner starts a batch, so the owned progress can only be freed by the runner's
        // destructor.
        TJobRunner owning;
        owning.Progress = new TFakeProgress(steps, ownedFreed);
        owning.OwnsProgress = true;
        TJobRunner borrowing;
        borrowing.Progress = &borrowed;
    }
    EXPECT_TRUE(ownedFreed);
    EXPECT_FALSE(borrowedFreed);
}

} // namespace
