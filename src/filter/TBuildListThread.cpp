#include "filter/TBuildListThread.h"

#include "filter/TFieldList.h"
#include "filter/TFieldPairs.h"
#include "tree/TNodeStore.h"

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
    // The pairs are copied on the worker, so that opening a document does not wait for them;
    // until the copy is done every change of the tree waits (the store's reader gate), and the
    // map is then built from the copy while the tree may change.
    TReaderGate& readers = store.Readers();
    readers.Begin();
    try {
        FThread = std::thread([this, &store, &readers] {
            std::shared_ptr<TFieldPairs> pairs;
            try {
                pairs = std::make_shared<TFieldPairs>(TFieldPairs::Collect(store));
            } catch (...) {
                pairs.reset(); // out of memory: no map, as before a first load
            }
            readers.End();
            if (FBeforeBuild) {
                FBeforeBuild();
            }
            std::unique_ptr<TFieldMap> map;
            const bool skip = FTerminated.load();
            if (!skip && pairs) {
                try {
                    map = TFieldList::BuildFieldList(*pairs);
                } catch (...) {
                    map.reset();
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
        readers.End();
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
