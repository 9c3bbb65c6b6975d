#include "jobs/TKeptPools.h"

#include "jobs/TProcessorCount.h"
#include "jobs/TStaticThreadPool.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <pthread.h>

namespace {

struct TKept {
    std::mutex Lock;
    std::vector<TStaticThreadPool*> Idle;
    std::vector<TStaticThreadPool*> Orphaned; // inherited by a forked child, never used
};

TKept* TheKept = nullptr;

// A forked child has none of the workers of the kept pools (only the thread that forked lives
// on), so it must not use them. The idle ones are stopped before the fork, so that the child
// starts from a process without other threads (ThreadSanitizer refuses threads started in the
// child of a multi-threaded process, and a child has no use for them anyway); a pool busy on
// another thread is forgotten by the child. The lock is held across the fork so that the child
// never inherits it taken.
void BeforeFork() {
    std::vector<TStaticThreadPool*> idle;
    {
        std::lock_guard guard(TheKept->Lock);
        idle.swap(TheKept->Idle);
    }
    for (TStaticThreadPool* pool : idle)
        delete pool;
    TheKept->Lock.lock();
}
void AfterForkInParent() {
    TheKept->Lock.unlock();
}
void AfterForkInChild() {
    // Their threads are gone, so the pools cannot even be destroyed.
    TheKept->Orphaned.insert(TheKept->Orphaned.end(), TheKept->Idle.begin(), TheKept->Idle.end());
    TheKept->Idle.clear();
    TheKept->Lock.unlock();
}

// Never destroyed: a destructor at exit would have to stop workers after the main-thread pump
// and the rest of the program may be gone already.
TKept& Kept() {
    static TKept* kept = [] {
        TheKept = new TKept;
        pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
        return TheKept;
    }();
    return *kept;
}

int32_t WantedThreads() {
    return std::max<int32_t>(1, NumberOfOptimalThreads.load());
}

// What a fresh pool would be, as far as a caller of Take can see.
bool AsNew(const TStaticThreadPool& pool) {
    return !pool.IsSuspended() && !pool.IsBusy() && pool.JobCount() == 0 &&
           pool.GetThreads() == WantedThreads() && !pool.FreeWhenDone() &&
           pool.JobFreeMode() == 0 && pool.JobOrder() == 0 && pool.SyncEvents() && !pool.SyncJobs();
}

} // namespace

std::unique_ptr<TStaticThreadPool> TKeptPools::Take() {
    TKept& kept = Kept();
    const int32_t wanted = WantedThreads();
    std::vector<TStaticThreadPool*> stale;
    std::unique_ptr<TStaticThreadPool> pool;
    {
        std::lock_guard guard(kept.Lock);
        while (!kept.Idle.empty() && !pool) {
            TStaticThreadPool* candidate = kept.Idle.back();
            kept.Idle.pop_back();
            if (candidate->GetThreads() == wanted)
                pool.reset(candidate);
            else
                stale.push_back(candidate); // the wanted worker count changed meanwhile
        }
    }
    for (TStaticThreadPool* old : stale)
        delete old;
    return pool ? std::move(pool) : std::make_unique<TStaticThreadPool>();
}

void TKeptPools::Give(std::unique_ptr<TStaticThreadPool> pool) {
    if (!pool)
        return;
    pool->SetOnJobCompleted({}); // lets go of whatever the batch's event holds
    if (!AsNew(*pool))
        return; // freed here
    TKept& kept = Kept();
    std::lock_guard guard(kept.Lock);
    kept.Idle.push_back(pool.release());
}

void TKeptPools::FreeIdle() {
    TKept& kept = Kept();
    std::vector<TStaticThreadPool*> idle;
    {
        std::lock_guard guard(kept.Lock);
        idle.swap(kept.Idle);
    }
    for (TStaticThreadPool* pool : idle)
        delete pool;
}
