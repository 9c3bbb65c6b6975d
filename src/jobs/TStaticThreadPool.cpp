/*
 * Forwards both calls unchanged to the base pool's batch logic.
 */
#include "jobs/TStaticThreadPool.h"

void TStaticThreadPool::ExecuteJobs(bool wait) {
    ExecuteJobsInternal(wait);
}

void TStaticThreadPool::ResetJobs() {
    ResetJobsInternal();
}
