#pragma once

#include "jobs/TProcessorCount.h"
#include "jobs/TThreadJob.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// A job whose body is a function; counts its destruction when asked to.
class TLambdaJob : public TThreadJob {
public:
    using TBody = std::function<void(TLambdaJob&)>;

    TLambdaJob(TBaseThreadPool& pool, TBody body, int tag = 0,
               std::atomic<int>* destroyed = nullptr)
        : TThreadJob(pool), Tag(tag), FBody(std::move(body)), FDestroyed(destroyed) {}
    ~TLambdaJob() override {
        if (FDestroyed)
            ++*FDestroyed;
    }
    void ProcessJob() override {
        if (FBody)
            FBody(*this);
    }

    const int Tag;

private:
    TBody FBody;
    std::atomic<int>* FDestroyed;
};

// A flag raised on one thread and waited for on another. The wait has a generous limit, so a
// pool that never gets there fails the test instead of hanging it; a passing run never waits
// for the limit.
class TSignal {
public:
    // Notifies under the lock: the waiter may destroy the signal as soon as it sees it raised.
    void Raise() {
        std::lock_guard guard(FMutex);
        FRaised = true;
        FChanged.notify_all();
    }
    bool Wait(std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, limit, [this] { return FRaised; });
    }
    bool IsRaised() {
        std::lock_guard guard(FMutex);
        return FRaised;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FRaised = false;
};

// Records values from several threads in the order they arrive.
template <typename T> class TRecorder {
public:
    void Add(T value) {
        std::lock_guard guard(FMutex);
        FValues.push_back(std::move(value));
    }
    std::vector<T> Values() {
        std::lock_guard guard(FMutex);
        return FValues;
    }

private:
    std::mutex FMutex;
    std::vector<T> FValues;
};

// Sets the number of workers new pools start, for one scope.
class TWorkerCount {
public:
    explicit TWorkerCount(int32_t count) : FSaved(NumberOfOptimalThreads.load()) {
        NumberOfOptimalThreads = count;
    }
    ~TWorkerCount() { NumberOfOptimalThreads = FSaved; }

private:
    int32_t FSaved;
};
