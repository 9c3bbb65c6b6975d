/*
 * Runs a job through its stored callback; whatever that throws reaches the caller.
 */
#include "jobs/TCustomThreadJob.h"

void TCustomThreadJob::ProcessJob() {
    if (OnExecute)
        OnExecute(*this);
}
