#pragma once

#include <condition_variable>
#include <thread>

class TBaseThreadPool;
class TThreadJob;

// A worker of a thread pool. The pool creates, starts, stops and frees its workers; the one
// exception is the worker that ends a batch of a FreeWhenDone pool: it destroys the pool and
// then lets go of itself (its thread is detached and ends right after).
class TParamThread {
public:
    explicit TParamThread(TBaseThreadPool& pool);
    // Joins the thread unless it was detached.
    ~TParamThread();
    TParamThread(const TParamThread&) = delete;
    TParamThread& operator=(const TParamThread&) = delete;

    TBaseThreadPool* Pool() const { return FPool; }
    // The job this worker runs now, nullptr when idle. Guarded by the pool's lock.
    TThreadJob* Job = nullptr;
    std::thread::id GetId() const { return FThread.get_id(); }

private:
    friend class TBaseThreadPool;
    // Called with the pool's lock held, so the thread's first look at the pool comes after
    // FThread is set.
    void Start();
    void Join();
    void Detach();

    TBaseThreadPool* FPool;
    bool FTerminated = false; // guarded by the pool's lock
    // Its own, so that the pool chooses which idle worker takes new work.
    std::condition_variable FWake;
    bool FWoken = false; // guarded by the pool's lock
    std::thread FThread;
};
