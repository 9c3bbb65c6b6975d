#include "jobs/TBaseThreadPool.h"

#include "jobs/EThreadPoolError.h"
#include "jobs/TMainThreadPump.h"
#include "jobs/TParamThread.h"
#include "jobs/TProcessorCount.h"
#include "jobs/TThreadJob.h"

#include <algorithm>
#include <utility>

// What a caller blocked in ExecuteJobs(true) waits on. Shared between the pool and the caller,
// because a FreeWhenDone pool may be gone by the time the caller wakes up.
struct TBaseThreadPool::TWaitGate {
    std::mutex Mutex;
    std::condition_variable Released;
    std::atomic<bool> Open{false};
    std::exception_ptr Error; // written before Open is set, read after it is seen

    void Release(std::exception_ptr error) {
        {
            std::lock_guard guard(Mutex);
            Error = std::move(error);
            Open = true;
        }
        Released.notify_all();
        TMainThreadPump::Current().Wake();
    }

    void Wait() {
        if (TMainThreadPump::IsMainThread()) {
            TMainThreadPump::Current().WaitUntil([this] { return Open.load(); });
            return;
        }
        std::unique_lock lock(Mutex);
        Released.wait(lock, [this] { return Open.load(); });
    }
};

namespace {

// Runs a job body or the job-completed event, on the main thread when asked. A failure must not
// leave the worker (it would die holding the batch open), so it is handed back instead.
std::exception_ptr RunGuarded(bool onMainThread, const std::function<void()>& call) {
    try {
        if (onMainThread)
            TMainThreadPump::Synchronize(call);
        else
            call();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

TBaseThreadPool::TBaseThreadPool() {
    std::unique_lock lock(FLock);
    const auto count =
        static_cast<std::size_t>(std::max<int32_t>(1, NumberOfOptimalThreads.load()));
    try {
        AddWorkersLocked(count, lock);
    } catch (...) {
        StopAllWorkersLocked(lock);
        throw;
    }
}

TBaseThreadPool::~TBaseThreadPool() {
    std::unique_lock lock(FLock);
    FDestroying = true;
    // Workers finish the body they run before they stop; the jobs are freed only after that.
    StopAllWorkersLocked(lock);
    if (FWaiting) {
        FLastBatchError = FBatchError;
        SetWaiting(false);
    }
    std::vector<TThreadJob*> jobs = std::exchange(FJobs, {});
    FLastJob = nullptr;
    lock.unlock();
    for (TThreadJob* job : jobs)
        delete job;
}

void TBaseThreadPool::Suspend() {
    std::lock_guard guard(FLock);
    ++FSuspendCount;
}

void TBaseThreadPool::Resume() {
    std::lock_guard guard(FLock);
    if (FSuspendCount.load() == 0)
        return;
    if (--FSuspendCount == 0 && FWorkAvailable)
        WakeIdle(FIdle.size());
}

bool TBaseThreadPool::IsBusy() const {
    std::lock_guard guard(FLock);
    return FCompletedCount.load() != FTotalCount.load();
}

int32_t TBaseThreadPool::GetThreads() const {
    return FRunningThreads.load();
}

void TBaseThreadPool::SetThreads(int32_t count) {
    if (count < 1)
        return;
    std::unique_lock lock(FLock);
    const auto wanted = static_cast<std::size_t>(count);
    if (wanted == FThreads.size())
        return;
    if (count < FRunningThreads.load()) {
        StopAllWorkersLocked(lock);
        // Jobs of a running batch that nobody took yet are left for the new workers.
        if (FPendingCount.load() > 0)
            SignalWorkAvailable();
        else
            FWorkAvailable = false;
    }
    if (wanted > FThreads.size())
        AddWorkersLocked(wanted - FThreads.size(), lock);
}

void TBaseThreadPool::SetOnJobCompleted(std::function<void()> event) {
    std::lock_guard guard(FLock);
    FOnJobCompleted = std::move(event);
}

std::size_t TBaseThreadPool::JobCount() const {
    std::lock_guard guard(FLock);
    return FJobs.size();
}

std::vector<TThreadJob*> TBaseThreadPool::Jobs() const {
    std::lock_guard guard(FLock);
    return FJobs;
}

std::exception_ptr TBaseThreadPool::LastBatchError() const {
    std::lock_guard guard(FLock);
    return FLastBatchError;
}

void TBaseThreadPool::ClearJobsInternal() {
    if (FJobFreeMode.load() == 0) {
        for (TThreadJob* job : FJobs)
            delete job;
        FJobs.clear();
        FLastJob = nullptr;
    }
    // Jobs that stay have all completed: the pool counts them as a finished batch, so it is idle
    // and ResetJobs can make them runnable again.
    const auto left = static_cast<int32_t>(FJobs.size());
    FPendingCount = 0;
    FTotalCount = left;
    FCompletedCount = left;
}

void TBaseThreadPool::FreeInternal(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    delete this;
}

bool TBaseThreadPool::GiveJobInternal(TParamThread& worker) {
    if (FPendingCount.load() <= 0)
        return false;
    TThreadJob* chosen = nullptr;
    const uint8_t order = FJobOrder.load();
    for (TThreadJob* job : FJobs) {
        if (job->Started)
            continue;
        if (order == 1) {
            if (!chosen || job->Priority > chosen->Priority)
                chosen = job;
        } else if (order != 2 || job->RequiredJobsCompleted()) {
            chosen = job;
            break;
        }
    }
    if (!chosen)
        return false;
    worker.Job = chosen;
    chosen->SetStarted(true);
    --FPendingCount;
    return true;
}

void TBaseThreadPool::SetWaiting(bool value) {
    if (value) {
        if (!FWaitGate)
            FWaitGate = std::make_shared<TWaitGate>();
    } else if (FWaiting.load()) {
        if (auto gate = std::exchange(FWaitGate, nullptr))
            gate->Release(FLastBatchError);
    }
    FWaiting = value;
}

void TBaseThreadPool::ExecuteJobsInternal(bool wait) {
    if (IsSuspended())
        throw EThreadPoolSuspended();
    std::unique_lock lock(FLock);
    const auto fresh = static_cast<int32_t>(std::count_if(
        FJobs.begin(), FJobs.end(), [](const TThreadJob* job) { return !job->Started; }));
    const bool busy = FCompletedCount.load() != FTotalCount.load();
    if (!busy && fresh == 0) {
        // Nothing to run: the batch is complete at once (no worker would ever end it).
        if (FFreeWhenDone.load() && !FDestroying)
            FreeInternal(lock);
        return;
    }
    std::shared_ptr<TWaitGate> gate;
    if (wait) {
        SetWaiting(true);
        gate = FWaitGate;
    }
    if (busy) {
        // Jobs added while a batch runs join it.
        const int32_t added = std::max(0, fresh - FPendingCount.load());
        FTotalCount += added;
        FPendingCount += added;
    } else {
        FTotalCount = fresh;
        FPendingCount = fresh;
        FCompletedCount = 0;
        FBatchError = nullptr;
    }
    SignalWorkAvailable(fresh);
    lock.unlock();
    // From here on a FreeWhenDone pool may already be gone.
    if (!gate)
        return;
    gate->Wait();
    if (gate->Error)
        std::rethrow_exception(gate->Error);
}

void TBaseThreadPool::ResetJobsInternal() {
    std::lock_guard guard(FLock);
    if (FCompletedCount.load() != FTotalCount.load())
        throw EThreadPoolBusy();
    for (TThreadJob* job : FJobs) {
        job->SetCompleted(false);
        job->SetStarted(false);
        job->CompletedAt = 0;
        job->StartedAt = 0;
    }
}

void TBaseThreadPool::AddJob(TThreadJob* job) {
    std::lock_guard guard(FLock);
    FJobs.push_back(job);
}

void TBaseThreadPool::WorkerLoop(TParamThread& self) {
    std::unique_lock lock(FLock);
    ++FRunningThreads;
    FThreadsChanged.notify_all();
    for (;;) {
        if (!self.FTerminated && (!FWorkAvailable || FSuspendCount.load() != 0)) {
            WaitForWork(self, lock);
            continue;
        }
        if (self.FTerminated) {
            --FRunningThreads;
            FThreadsChanged.notify_all();
            // Only a main thread that waits for the workers to go is woken: a pool that frees
            // itself stops its workers on a worker, and they may still be ending when the pump
            // the main thread had then is gone.
            if (FPumpWaits)
                TMainThreadPump::Current().Wake();
            return;
        }
        if (!GiveJobInternal(self)) {
            FWorkAvailable = false;
            continue;
        }
        TThreadJob* job = self.Job;
        const bool bodyOnMainThread = FSyncJobs.load();
        lock.unlock();

        job->Thread = &self;
        std::exception_ptr error = RunGuarded(bodyOnMainThread, [job] { job->ProcessJob(); });
        job->SetCompleted(true);

        lock.lock();
        NoteError(std::move(error));
        FLastJob = job;
        ++FCompletedCount;
        if (FOnJobCompleted)
            NoteError(RunGuarded(FSyncEvents.load(), FOnJobCompleted));
        if (FJobFreeMode.load() == 1)
            FreeJob(job);
        self.Job = nullptr;
        if (FJobOrder.load() == 2)
            SignalWorkAvailable(); // prerequisites of waiting jobs may be complete now
        if (FCompletedCount.load() != FTotalCount.load())
            continue;

        FLastBatchError = std::exchange(FBatchError, nullptr);
        if (FFreeWhenDone.load() && !FDestroying) {
            FThreads.erase(std::remove(FThreads.begin(), FThreads.end(), &self), FThreads.end());
            --FRunningThreads;
            FThreadsChanged.notify_all();
            SetWaiting(false);
            FreeInternal(lock); // the pool is gone after this: touch no member
            self.Detach();
            delete &self;
            return;
        }
        ClearJobsInternal();
        SetWaiting(false);
    }
}

void TBaseThreadPool::AddWorkersLocked(std::size_t count, std::unique_lock<std::mutex>& lock) {
    // Room for every worker on the idle list, so that no worker allocates to go idle: a
    // thread's first allocation sets up an allocator arena of its own, which costs more than
    // starting the thread.
    FIdle.reserve(FThreads.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        auto worker = std::make_unique<TParamThread>(*this);
        FThreads.push_back(worker.get());
        try {
            worker->Start();
        } catch (...) {
            FThreads.pop_back();
            throw;
        }
        static_cast<void>(worker.release()); // FThreads owns it from here
    }
    FThreadsChanged.wait(lock, [this] {
        return static_cast<std::size_t>(FRunningThreads.load()) == FThreads.size();
    });
}

void TBaseThreadPool::StopAllWorkersLocked(std::unique_lock<std::mutex>& lock) {
    std::vector<TParamThread*> stopping = std::exchange(FThreads, {});
    for (TParamThread* worker : stopping) {
        worker->FTerminated = true;
        worker->FWake.notify_one();
    }
    FIdle.clear(); // every idle worker is among them
    WaitLocked(lock, [this] { return FRunningThreads.load() == 0; });
    lock.unlock();
    for (TParamThread* worker : stopping)
        delete worker; // joins
    lock.lock();
}

void TBaseThreadPool::WaitLocked(std::unique_lock<std::mutex>& lock,
                                 const std::function<bool()>& done) {
    // A worker that is still running may need the main thread (a synchronised body or event)
    // before it can stop, so the main thread waits through the pump.
    if (TMainThreadPump::IsMainThread()) {
        FPumpWaits = true;
        lock.unlock();
        TMainThreadPump::Current().WaitUntil(done);
        lock.lock();
        FPumpWaits = false;
        return;
    }
    FThreadsChanged.wait(lock, done);
}

void TBaseThreadPool::WaitForWork(TParamThread& self, std::unique_lock<std::mutex>& lock) {
    self.FWoken = false;
    FIdle.push_back(&self);
    // Whoever wakes it or stops it takes it off the idle list.
    self.FWake.wait(lock, [&] { return self.FWoken || self.FTerminated; });
}

void TBaseThreadPool::WakeIdle(std::size_t count) {
    for (; count > 0 && !FIdle.empty(); --count) {
        TParamThread* worker = FIdle.back();
        FIdle.pop_back();
        worker->FWoken = true;
        worker->FWake.notify_one();
    }
}

void TBaseThreadPool::SignalWorkAvailable() {
    FWorkAvailable = true;
    WakeIdle(FIdle.size());
}

void TBaseThreadPool::SignalWorkAvailable(int32_t jobs) {
    // One worker per new job: waking every idle worker for a single job costs more than the job
    // when the document is small. A worker that is busy now takes what is left when it is done.
    if (jobs <= 0) {
        SignalWorkAvailable();
        return;
    }
    FWorkAvailable = true;
    WakeIdle(static_cast<std::size_t>(jobs));
}

void TBaseThreadPool::NoteError(std::exception_ptr error) {
    if (error && !FBatchError)
        FBatchError = std::move(error);
}

void TBaseThreadPool::FreeJob(TThreadJob* job) {
    FJobs.erase(std::remove(FJobs.begin(), FJobs.end(), job), FJobs.end());
    // A completed job satisfies whoever required it; dropping it keeps their lists valid.
    for (TThreadJob* other : FJobs) {
        auto& required = other->RequiredJobs;
        required.erase(std::remove(required.begin(), required.end(), job), required.end());
    }
    if (FLastJob.load() == job)
        FLastJob = nullptr;
    delete job;
}
