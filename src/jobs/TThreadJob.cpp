/*
 * Records when a job starts and completes, and answers whether the jobs it depends on are done.
 */
#include "jobs/TThreadJob.h"

#include "jobs/TBaseThreadPool.h"
#include "jobs/TMillisecondClock.h"

TThreadJob::TThreadJob() = default;

TThreadJob::TThreadJob(TBaseThreadPool& pool) {
    pool.AddJob(this);
}

TThreadJob::~TThreadJob() = default;

uint32_t TThreadJob::GetTimeSpent() const {
    // Unsigned subtraction survives a wrap: started at 4294967290 and completed at 4 gives 10.
    return CompletedAt.load() - StartedAt.load();
}

void TThreadJob::SetStarted(bool value) {
    if (value)
        StartedAt = MillisecondClock();
    Started = value;
}

void TThreadJob::SetCompleted(bool value) {
    // The time is stored before the flag, so a thread that sees Completed set also finds its time.
    // Clearing the flag leaves the old time in place.
    if (value)
        CompletedAt = MillisecondClock();
    Completed = value;
}

bool TThreadJob::RequiredJobsCompleted() const {
    for (const TThreadJob* job : RequiredJobs) {
        if (!job->Completed)
            return false;
    }
    return true;
}
