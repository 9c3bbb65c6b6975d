#pragma once

#include "jobs/TBaseThreadPool.h"

// The thread pool that callers use: fill its job list (jobs created with the pool as their
// argument), then run it as a batch.
class TStaticThreadPool : public TBaseThreadPool {
public:
    TStaticThreadPool() = default;

    // Runs the jobs that have not started as one batch. With `wait`, returns when the batch is
    // complete and then raises the first exception a job of the batch raised, if any; on the
    // main thread it runs calls handed over by workers meanwhile (TMainThreadPump). Without
    // `wait`, returns at once.
    // A list with nothing to run is a batch that is complete at once: the call returns (a
    // FreeWhenDone pool frees itself). Called while a batch runs, the new jobs join that batch.
    // Throws EThreadPoolSuspended when the pool is suspended; nothing is started then.
    virtual void ExecuteJobs(bool wait);

    // Marks every job not started and not completed, with both times 0, so a kept list can run
    // again. Throws EThreadPoolBusy while a batch runs; no job is changed then.
    virtual void ResetJobs();
};
