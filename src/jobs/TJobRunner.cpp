#include "jobs/TJobRunner.h"

#include "jobs/TJobProgress.h"
#include "jobs/TKeptPools.h"
#include "jobs/TStaticThreadPool.h"

#include <stdexcept>

TJobRunner::TJobRunner(const std::string& connectionString, bool connected,
                       const TJobConnectionFactory& factory) {
    if (connectionString.empty())
        return;
    if (!factory)
        throw std::invalid_argument("TJobRunner: a connection string needs a connection factory");
    FConnection = factory();
    if (!FConnection)
        throw std::runtime_error("TJobRunner: the connection factory gave no connection");
    FConnection->SetLoginPrompt(false);
    FConnection->SetConnectionString(connectionString);
    SetConnected(connected);
}

TJobRunner::~TJobRunner() {
    if (FConnection) {
        try {
            FConnection->Cancel();
        } catch (...) {
            // Nothing to report to while being destroyed; the connection is freed regardless.
        }
        FConnection.reset();
    }
    JobCallback = nullptr;
    if (OwnsProgress)
        delete Progress;
    Progress = nullptr;
}

void TJobRunner::SetConnected(bool value) {
    if (!FConnection || value == FConnected)
        return;
    if (value)
        FConnection->Open();
    else
        FConnection->Close();
    FConnected = FConnection->Connected();
}

bool TJobRunner::DoJobs(std::initializer_list<void*> params, bool wait,
                        const TJobCallback& callback) {
    return DoJobs(std::span<void* const>(params.begin(), params.size()), wait, callback);
}

bool TJobRunner::DoJobs(std::span<void* const> params, bool wait, const TJobCallback& callback) {
    if (params.empty())
        return false;
    if (callback)
        JobCallback = callback;

    // A waited batch runs on a kept pool; one nobody waits for frees its own pool when done, so
    // it gets a fresh one.
    auto pool = wait ? TKeptPools::Take() : std::make_unique<TStaticThreadPool>();
    for (std::size_t i = 0; i < params.size(); ++i) {
        auto* job = new TCustomThreadJob(*pool); // owned by the pool from here on
        job->Id = static_cast<int32_t>(i);
        job->Param = params[i];
        job->OnExecute = JobCallback;
    }
    pool->SetOnJobCompleted(OnJobCompleted);
    pool->SetFreeWhenDone(!wait);

    if (!wait) {
        // The pool frees itself after its last job, possibly before ExecuteJobs returns, so the
        // runner keeps no reference to it.
        pool.release()->ExecuteJobs(false);
        return true;
    }
    // The pool is given back before the runner lets a body's exception go.
    struct TPoolReset {
        TStaticThreadPool*& Pool;
        std::unique_ptr<TStaticThreadPool>& Owned;
        ~TPoolReset() {
            Pool = nullptr;
            TKeptPools::Give(std::move(Owned));
        }
    } reset{FPool, pool};
    FPool = pool.get();
    pool->ExecuteJobs(true);
    return true;
}

void TJobRunner::OnJobDone() {
    if (SuppressJobDone)
        return;
    if (Progress && AdvanceProgress)
        Progress->Continue(false);
    if (FPool && FPool->CompletedCount() >= FPool->TotalCount() && OwnsProgress) {
        delete Progress;
        Progress = nullptr;
    }
}
