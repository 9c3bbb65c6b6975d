#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class TBaseThreadPool;
class TParamThread;

// One unit of work for a thread pool. Descendants supply the body (ProcessJob).
//
// The flags and times are atomic: a worker sets Completed outside the pool's lock while other
// workers read it (dependency order) under the lock. Priority and RequiredJobs are read by the
// workers; set them before the pool runs the job.
class TThreadJob {
public:
    // A job on its own; hand it to no pool (the pool only owns jobs it created through the
    // other constructor).
    TThreadJob();
    // A job appended to `pool`'s job list; the pool owns it from now on.
    explicit TThreadJob(TBaseThreadPool& pool);
    virtual ~TThreadJob();
    TThreadJob(const TThreadJob&) = delete;
    TThreadJob& operator=(const TThreadJob&) = delete;

    // CompletedAt - StartedAt in milliseconds (right across a wrap of the clock).
    virtual uint32_t GetTimeSpent() const;
    // Started = value; when true, StartedAt = the clock.
    virtual void SetStarted(bool value);
    // Completed = value; when true, CompletedAt = the clock.
    virtual void SetCompleted(bool value);
    // True when RequiredJobs is empty or every job in it has Completed set.
    bool RequiredJobsCompleted() const;
    // The job's body, run on a worker (or on the main thread when the pool's SyncJobs is set).
    virtual void ProcessJob() = 0;

    std::atomic<bool> Completed{false};
    std::atomic<uint32_t> CompletedAt{0};
    int32_t Priority = 0; // priority order: higher runs first
    // Jobs that must complete before this one may start (dependency order). Not owned.
    std::vector<TThreadJob*> RequiredJobs;
    std::atomic<uint32_t> StartedAt{0};
    std::atomic<bool> Started{false};
    // The worker that runs the job, set just before the body runs. It stays set after the job
    // has completed; it dangles once that worker has been stopped (SetThreads, destruction).
    std::atomic<TParamThread*> Thread{nullptr};
};
