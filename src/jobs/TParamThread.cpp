/*
 * Runs the pool's worker loop on a thread of its own, from Start until a Join or Detach.
 */
#include "jobs/TParamThread.h"

#include "jobs/TBaseThreadPool.h"

TParamThread::TParamThread(TBaseThreadPool& pool) : FPool(&pool) {}

TParamThread::~TParamThread() {
    Join();
}

void TParamThread::Start() {
    FThread = std::thread([this] { FPool->WorkerLoop(*this); });
}

void TParamThread::Join() {
    // A thread cannot join itself, so a worker ending its own life must Detach first: destroying a
    // std::thread that is still joinable terminates the program.
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
}

void TParamThread::Detach() {
    if (FThread.joinable())
        FThread.detach();
}
