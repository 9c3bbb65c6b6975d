#pragma once

#include "jobs/TCustomThreadJob.h"
#include "jobs/TJobConnection.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

class TJobProgress;
class TStaticThreadPool;

// Runs a piece of work as a batch of jobs on a thread pool: one job per parameter, every job
// calling the same body with its own parameter. A waited batch runs on a pool kept for the
// program's life (TKeptPools), which behaves as a fresh one would.
//
// The body runs on a worker, never on the thread that called DoJobs. It gets its input through
// job.Param (the runner never dereferences it; it must stay valid until the batch is complete)
// and tells the jobs of a batch apart by job.Id. It returns its results through the object it
// belongs to. Bodies of one batch run at the same time on different workers.
//
// Use from one thread (the main thread in the program).
class TJobRunner {
public:
    // With a non-empty connection string, `factory` makes Connection: its login prompt is
    // switched off, it gets the string, and SetConnected(connected) follows; failures (a missing
    // factory among them) leave the constructor as exceptions. With an empty string there is no
    // connection and `connected` is ignored.
    explicit TJobRunner(const std::string& connectionString = {}, bool connected = false,
                        const TJobConnectionFactory& factory = {});
    // Cancels and frees the connection; frees Progress when OwnsProgress is set.
    virtual ~TJobRunner();
    TJobRunner(const TJobRunner&) = delete;
    TJobRunner& operator=(const TJobRunner&) = delete;

    // Whether Connection is open, as last read back from it.
    bool Connected() const { return FConnected; }
    // Opens or closes the connection; nothing when `value` equals Connected or there is none.
    void SetConnected(bool value);
    TJobConnection* Connection() const { return FConnection.get(); }
    // The pool of the batch running now (only during a waited DoJobs).
    TStaticThreadPool* Pool() const { return FPool; }

    // Runs one batch: one job per parameter, Id = its index, Param = the parameter, the body =
    // `callback` when given (it is then kept in JobCallback), else JobCallback. Returns false for
    // no parameters (nothing else happens), true otherwise.
    // With `wait`, returns when every body has returned and the pool is given back; if a body
    // threw, the first exception is raised again then (the others' bodies still ran). Without
    // `wait`, returns at once; the pool frees itself after its last job, and a body's exception
    // goes with it.
    bool DoJobs(std::span<void* const> params, bool wait, const TJobCallback& callback = {});
    bool DoJobs(std::initializer_list<void*> params, bool wait, const TJobCallback& callback = {});

    // The progress coupling for one completed job: nothing while SuppressJobDone is set;
    // otherwise advances Progress (when AdvanceProgress is set) and, once the batch is complete
    // and OwnsProgress is set, frees Progress. To use it, set OnJobCompleted to call it; it then
    // runs on the main thread and must not touch the pool's lock.
    virtual void OnJobDone();

    TJobProgress* Progress = nullptr; // owned only while OwnsProgress is set
    bool SuppressJobDone = true;
    bool AdvanceProgress = true;
    bool OwnsProgress = false;
    TJobCallback JobCallback;
    std::function<void()> OnJobCompleted; // each batch's job-completed event

private:
    bool FConnected = false;
    std::unique_ptr<TJobConnection> FConnection;
    TStaticThreadPool* FPool = nullptr;
};
