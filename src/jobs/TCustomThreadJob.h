#pragma once

#include "jobs/TThreadJob.h"

#include <cstdint>
#include <functional>

class TCustomThreadJob;

// A job body: called with the job being run.
using TJobCallback = std::function<void(TCustomThreadJob&)>;

// The job the job runner creates: one per parameter of a DoJobs call.
class TCustomThreadJob : public TThreadJob {
public:
    TCustomThreadJob() = default;
    explicit TCustomThreadJob(TBaseThreadPool& pool) : TThreadJob(pool) {}

    // Calls OnExecute(*this) when it is set; otherwise does nothing.
    void ProcessJob() override;

    int32_t Id = 0;         // position of the job's parameter in the DoJobs call
    TJobCallback OnExecute; // the body
    void* Param = nullptr;  // the caller's parameter; never dereferenced here
};
