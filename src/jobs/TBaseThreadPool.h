#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TParamThread;
class TThreadJob;

// A pool of worker threads that runs its job list as batches (TStaticThreadPool adds the
// operations that start them).
//
// Job orders (JobOrder): 0 list order; 1 highest Priority first, ties to the earlier job;
// 2 list order among the jobs whose RequiredJobs have all completed. Other values: list order.
// Free modes (JobFreeMode): 0 all jobs are freed when the batch completes; 1 each job is freed
// (and removed from the list) as soon as it completes; other values: jobs stay until the pool
// is destroyed (run them again with ResetJobs and ExecuteJobs).
// FreeWhenDone: after the batch's last job the pool stops its workers and frees itself; the
// caller must not touch it once ExecuteJobs has returned.
// Workers: a batch wakes one idle worker per job, the most recently idle first, so a run of
// one-job batches is served by one thread.
//
// Failures: a job body (or the job-completed event) that throws ends its job, which counts as
// completed; the worker lives on and the rest of the batch runs as usual. The first exception of
// a batch is raised again by ExecuteJobs(true) once the batch is complete, and is also kept for
// LastBatchError(). A batch of a FreeWhenDone pool that nobody waits for loses it with the pool.
//
// Suspension: Suspend() keeps every worker from taking another job until the matching Resume();
// a body already running finishes (a thread cannot be frozen from outside here). Workers still
// stop when the pool is destroyed or resized while it is suspended.
//
// Threads: the settings are atomic and may be read from anywhere, the job-completed event
// included; set them while the pool is idle. The counters are atomic too. Operations that take
// the pool's lock (ResetJobs, IsBusy, JobCount, Jobs, Suspend, Resume, SetThreads,
// SetOnJobCompleted, ExecuteJobs, destruction) must not be called from the job-completed event:
// it runs while the completing worker holds that lock.
class TBaseThreadPool {
public:
    virtual ~TBaseThreadPool();
    TBaseThreadPool(const TBaseThreadPool&) = delete;
    TBaseThreadPool& operator=(const TBaseThreadPool&) = delete;

    // Nested. Resume on a pool that is not suspended does nothing.
    virtual void Suspend();
    virtual void Resume();
    bool IsSuspended() const { return FSuspendCount.load() > 0; }
    // CompletedCount differs from TotalCount (read under the lock).
    bool IsBusy() const;

    // The workers that have started and not exited.
    virtual int32_t GetThreads() const;
    // Changes the number of workers to `count`. Below 1 or equal to the current number: nothing.
    // Fewer than run now: every worker is told to stop (after the job it runs, if any), and the
    // call waits for them before starting `count` new ones. Returns when all new workers run.
    virtual void SetThreads(int32_t count);

    bool FreeWhenDone() const { return FFreeWhenDone.load(); }
    void SetFreeWhenDone(bool value) { FFreeWhenDone = value; }
    uint8_t JobFreeMode() const { return FJobFreeMode.load(); }
    void SetJobFreeMode(uint8_t value) { FJobFreeMode = value; }
    uint8_t JobOrder() const { return FJobOrder.load(); }
    void SetJobOrder(uint8_t value) { FJobOrder = value; }
    // Job-completed event on the main thread (default true).
    bool SyncEvents() const { return FSyncEvents.load(); }
    void SetSyncEvents(bool value) { FSyncEvents = value; }
    // Job bodies on the main thread (default false).
    bool SyncJobs() const { return FSyncJobs.load(); }
    void SetSyncJobs(bool value) { FSyncJobs = value; }
    // Raised after each completed job, while the completing worker holds the lock.
    void SetOnJobCompleted(std::function<void()> event);

    int32_t CompletedCount() const { return FCompletedCount.load(); }
    int32_t PendingCount() const { return FPendingCount.load(); }
    int32_t TotalCount() const { return FTotalCount.load(); }
    int32_t SuspendCount() const { return FSuspendCount.load(); }
    // The job that completed most recently; nullptr once that job has been freed.
    TThreadJob* LastJob() const { return FLastJob.load(); }
    // A caller is blocked in ExecuteJobs.
    bool Waiting() const { return FWaiting.load(); }
    std::size_t JobCount() const;
    // A copy of the job list (the pool owns the jobs).
    std::vector<TThreadJob*> Jobs() const;
    // The first exception raised by a job of the last completed batch, or null.
    std::exception_ptr LastBatchError() const;

protected:
    // Starts NumberOfOptimalThreads workers (at least one) and returns when all of them run.
    TBaseThreadPool();

    // What TStaticThreadPool's ExecuteJobs and ResetJobs do.
    void ExecuteJobsInternal(bool wait);
    void ResetJobsInternal();

private:
    friend class TThreadJob;
    friend class TParamThread;
    struct TWaitGate;

    // The workers' side. Not virtual: workers run until the base destructor has stopped them,
    // after any derived part is gone, so they must not call into one.

    // Batch complete, lock held: frees the jobs in free mode 0, then resets the counters.
    void ClearJobsInternal();
    // Batch of a FreeWhenDone pool complete, lock held (and released here): destroys the pool.
    void FreeInternal(std::unique_lock<std::mutex>& lock);
    // Lock held: hands the next job by JobOrder to `worker`; false when there is none.
    bool GiveJobInternal(TParamThread& worker);
    // Lock held. Waiting true: a caller is about to wait; false: release it.
    void SetWaiting(bool value);

    void AddJob(TThreadJob* job);
    void WorkerLoop(TParamThread& self);
    void AddWorkersLocked(std::size_t count, std::unique_lock<std::mutex>& lock);
    // Tells every worker in Threads to stop and waits until all have exited and are joined.
    void StopAllWorkersLocked(std::unique_lock<std::mutex>& lock);
    void WaitLocked(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done);
    // Lock held: `self` waits among the idle workers until it is woken or told to stop.
    void WaitForWork(TParamThread& self, std::unique_lock<std::mutex>& lock);
    // Lock held: wakes up to `count` idle workers, the most recently idle first.
    void WakeIdle(std::size_t count);
    void SignalWorkAvailable();
    // Lock held: wakes as many idle workers as there are `jobs` (all of them for 0 or less).
    void SignalWorkAvailable(int32_t jobs);
    void NoteError(std::exception_ptr error);
    void FreeJob(TThreadJob* job);

    bool FDestroying = false;
    std::atomic<bool> FFreeWhenDone{false};
    std::atomic<uint8_t> FJobFreeMode{0};
    std::atomic<uint8_t> FJobOrder{0};
    std::atomic<int32_t> FCompletedCount{0};
    std::atomic<int32_t> FPendingCount{0};
    std::atomic<int32_t> FTotalCount{0};
    std::function<void()> FOnJobCompleted;
    std::vector<TThreadJob*> FJobs;
    std::atomic<TThreadJob*> FLastJob{nullptr};
    std::atomic<int32_t> FSuspendCount{0};
    std::atomic<bool> FSyncEvents{true};
    std::atomic<bool> FSyncJobs{false};
    std::vector<TParamThread*> FThreads;
    std::atomic<bool> FWaiting{false};
    std::shared_ptr<TWaitGate> FWaitGate;
    std::exception_ptr FBatchError;
    std::exception_ptr FLastBatchError;

    mutable std::mutex FLock;
    // Workers waiting for work, the most recently idle last. New work goes to the worker that
    // idled last: its stack, its allocator's memory and its processor are still warm, and the
    // process's threads stay on fewer processors, which makes every unmapping cheaper (fewer
    // processors to flush).
    std::vector<TParamThread*> FIdle;
    std::condition_variable FThreadsChanged; // a worker started or exited
    std::atomic<int32_t> FRunningThreads{0};
    bool FPumpWaits = false; // the main thread waits through the pump for workers to stop; FLock
    // Stays set until a worker finds nothing to take: a worker that is not idle looks for work
    // before it waits again.
    bool FWorkAvailable = false; // guarded by FLock
};
