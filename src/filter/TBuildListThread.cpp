#include "filter/TBuildListThread.h"

#include "filter/TFieldList.h"
#include "filter/TFieldPairs.h"

TBuildListThread::TBuildListThread() = default;

TBuildListThread::~TBuildListThread() {
    Terminate();
    WaitFor();
}

bool TBuildListThread::Running() const {
    std::lock_guard lock(FLock);
    return FRunning;
}

void TBuildListThread::JoinFinished() {
    if (FThread.joinable()) {
        FThread.join();
    }
}

bool TBuildListThread::Start(const TNodeStore& store) {
    if (FTerminated.load()) {
        return false;
    }
    {
        std::lock_guard lock(FLock);
        if (FRunning) {
            return false;
        }
        FRunning = true;
        FMap.reset();
    }
    JoinFinished();
    // Copied here, on the store's thread, so that the worker never reads the tree.
    auto pairs = std::make_shared<TFieldPairs>(TFieldPairs::Collect(store));
    try {
        FThread = std::thread([this, pairs] {
            if (FBeforeBuild) {
                FBeforeBuild();
            }
            std::unique_ptr<TFieldMap> map;
            const bool skip = FTerminated.load();
            if (!skip) {
                try {
                    map = TFieldList::BuildFieldList(*pairs);
                } catch (...) {
                    map.reset(); // out of memory: no map, as before a first load
                }
            }
            {
                std::lock_guard lock(FLock);
                FMap = std::move(map);
                FRunning = false;
            }
            FChanged.notify_all();
            if (!skip && FOnBuilt) {
                FOnBuilt();
            }
        });
    } catch (...) {
        std::lock_guard lock(FLock);
        FRunning = false;
        throw;
    }
    return true;
}

void TBuildListThread::BuildNow(const TNodeStore& store) {
    WaitFor();
    auto map = TFieldList::BuildFieldList(store);
    std::lock_guard lock(FLock);
    FMap = std::move(map);
}

void TBuildListThread::Terminate() {
    FTerminated = true;
}

void TBuildListThread::WaitFor() {
    {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return !FRunning; });
    }
    JoinFinished();
}

TFieldMap* TBuildListThread::FieldMap() {
    std::lock_guard lock(FLock);
    return FRunning ? nullptr : FMap.get();
}

const TFieldMap* TBuildListThread::FieldMap() const {
    std::lock_guard lock(FLock);
    return FRunning ? nullptr : FMap.get();
}
