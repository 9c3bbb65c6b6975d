#pragma once

#include "find/TFindMatcher.h"
#include "tree/TNodeData.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TNodeStore;

// Finding nodes: which nodes a search looks at, whether one matches, and a search of all of
// them on worker threads.
//
// A node matches when its name (an element has none) or its value matches. Only leaves have a
// value to match: a node with children, or an empty array or object, is matched by its name
// alone.
class TTreeFind {
public:
    // The nodes a search looks at, in tree order: every node with `searchHidden`, otherwise
    // the nodes neither hidden themselves nor below a hidden node (collapsed ones count: going
    // to a match expands its ancestors). One walk over the tree; on the store's thread.
    static std::vector<TNodeId> Candidates(const TNodeStore& store, bool searchHidden);

    static bool NodeMatches(const TNodeStore& store, TNodeId node, const TFindMatcher& matcher,
                            TFindMatcher::TScratch& scratch);

    // Every match among the candidates, in tree order; the caller waits (see TFindRun for the
    // threads).
    static std::vector<TNodeId> FindAll(const TNodeStore& store, const TFindMatcher& matcher,
                                        bool searchHidden, unsigned threads = 0);
};

// One search of a candidate list, running on worker threads from construction on.
//
// The candidates are cut into ranges that the workers take in order, starting at `start` and
// wrapping round, so the first match at or after `start` is known as soon as the ranges up to
// it are done, long before the whole count. OnFirst then reports it (once, or never when
// nothing matches); OnDone reports the end of a search that was not cancelled. Both run on a
// worker thread.
//
// The workers read names, values, types and child links of the candidates. Until the search
// is done or cancelled, the store must not be changed in any way that touches those (no node
// inserted or removed, no record changed, no bracket opened); selection, focus, expansion and
// visibility may change. Cancel() (or destruction) stops the workers and waits for them, which
// takes at most the time of a few thousand matches.
class TFindRun {
public:
    struct TCallbacks {
        std::function<void(TNodeId first)> OnFirst;
        std::function<void()> OnDone;
    };

    // `threads` 0: one per processor, at most 8.
    TFindRun(const TNodeStore& store, std::shared_ptr<const std::vector<TNodeId>> candidates,
             std::shared_ptr<const TFindMatcher> matcher, std::size_t start, TCallbacks callbacks,
             unsigned threads = 0);
    ~TFindRun();
    TFindRun(const TFindRun&) = delete;
    TFindRun& operator=(const TFindRun&) = delete;

    void Cancel();
    bool Done() const { return FDone.load(); }
    // Blocks until every worker has ended (done or cancelled).
    void Wait();

    // After Done(): every match in tree order, and the position in it of the first match at or
    // after the start, wrapping round to the beginning (0 when nothing matched).
    const std::vector<TNodeId>& Matches() const { return FMatches; }
    std::size_t FirstIndex() const { return FFirstIndex; }
    const TFindMatcher& Matcher() const { return *FMatcher; }

private:
    struct TRange {
        std::size_t Begin = 0;
        std::size_t End = 0;
        std::vector<TNodeId> Found;
        bool Finished = false;
    };

    void Work();
    void Finish();

    const TNodeStore& FStore;
    std::shared_ptr<const std::vector<TNodeId>> FCandidates;
    std::shared_ptr<const TFindMatcher> FMatcher;
    TCallbacks FCallbacks;
    std::size_t FStart = 0;

    std::vector<TRange> FRanges; // in the order they are taken
    std::atomic<std::size_t> FNextRange{0};
    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FDone{false};
    std::atomic<unsigned> FActive{0};

    std::mutex FLock;          // guards the Finished flags and the reporting below
    std::size_t FReported = 0; // ranges looked at for the first match, in taken order
    bool FFirstTold = false;

    std::vector<TNodeId> FMatches;
    std::size_t FFirstIndex = 0;
    std::vector<std::thread> FThreads;
};
