#pragma once

#include "filter/TFieldMap.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TNodeStore;

// The field-map build thread (thBuildList) and the program's one field map.
//
// Start() discards the current map and starts a worker that collects the tree's level and name
// pairs (one quick walk; only the distinct pairs are copied), then builds the map from that copy
// and publishes it. While it collects, every change of the tree waits for it (the store's
// reader gate); the build itself reads only the copy. Exclusive: a Start() while a build runs is
// dropped. While a build runs, FieldMap() gives nullptr. The store must outlive the collection
// (its destructor waits for it).
//
// Threads: every member except the completion handler is for one thread, the one that owns the
// store (the user-interface thread). The map handed out by FieldMap() stays valid, and only
// that thread may change its flags, until that thread starts the next build or destroys this.
class TBuildListThread {
public:
    TBuildListThread();
    // Asks a running build to stop and waits for it.
    ~TBuildListThread();
    TBuildListThread(const TBuildListThread&) = delete;
    TBuildListThread& operator=(const TBuildListThread&) = delete;

    // Starts a build of `store`'s map. False when one is still running (the request is dropped)
    // or this has been told to stop.
    bool Start(const TNodeStore& store);
    // Builds the map at once on the calling thread, after waiting for a running build.
    void BuildNow(const TNodeStore& store);

    // Tells the worker to stop: a build that has not begun building is skipped and publishes
    // nothing. Later Start() calls are refused.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // Waits until no build runs.
    void WaitFor();
    bool Running() const;

    // The current map; nullptr before the first build, while a build runs, and when the tree
    // had no top-level node.
    TFieldMap* FieldMap();
    const TFieldMap* FieldMap() const;

    // Called on the worker after each build that published a map or found none (not after a
    // skipped one), for a Qt layer that wants to post a notice to its own thread. Set it before
    // the first Start().
    void SetOnBuilt(std::function<void()> onBuilt) { FOnBuilt = std::move(onBuilt); }

    // Waits inside the worker before it builds, so tests can hold a build in flight. Set it
    // before Start(); it runs on the worker.
    void SetBeforeBuildHook(std::function<void()> hook) { FBeforeBuild = std::move(hook); }

private:
    void JoinFinished();

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FRunning = false;           // guarded by FLock
    std::unique_ptr<TFieldMap> FMap; // guarded by FLock
    std::thread FThread;             // owner thread only
    std::atomic<bool> FTerminated{false};
    std::function<void()> FOnBuilt;
    std::function<void()> FBeforeBuild;
};
