/*
 * Collects the nodes to search and matches them on worker threads, range by range. The candidate
 * list is made beforehand and then only read; workers draw range numbers from an atomic counter
 * and write hits into the range they drew, so the matching itself needs no lock. The lock covers
 * just the hunt for the first hit. The last worker to end joins the ranges into one list in tree
 * order and sets the done flag.
 */
#include "find/TTreeFind.h"

#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <algorithm>

namespace {

// Small enough that the first match shows at once and cancelling is quick; large enough that
// taking a range costs nothing next to matching it.
constexpr std::size_t kRangeSize = 16384;
// How often a worker looks whether it was cancelled inside a range.
constexpr std::size_t kCancelCheck = 1024;

bool HasValue(const TNodeStore& store, TNodeId node) {
    if (store.HasChildren(node)) {
        return false;
    }
    const std::uint8_t type = store.NodeType(node);
    return type != TTreeDisplay::jsList && type != TTreeDisplay::jsObject;
}

} // namespace

std::vector<TNodeId> TTreeFind::Candidates(const TNodeStore& store, bool searchHidden) {
    std::vector<TNodeId> nodes;
    // Mostly nearly all nodes are on view; a few spare megabytes beat growing step by step.
    nodes.reserve(store.Count());
    for (TNodeId n = store.First(); n != kNoNode;) {
        if (!searchHidden && !store.IsVisible(n)) {
            // A hidden node takes its whole subtree with it, whatever the flags of the nodes
            // below.
            n = store.NextSkipChildren(n);
            continue;
        }
        nodes.push_back(n);
        n = store.Next(n);
    }
    return nodes;
}

// An empty name is not tried, but the empty value of a leaf is, so the pattern "^$" finds leaves
// with an empty value.
bool TTreeFind::NodeMatches(const TNodeStore& store, TNodeId node, const TFindMatcher& matcher,
                            TFindMatcher::TScratch& scratch) {
    const std::string_view name = store.Name(node);
    if (!name.empty() && matcher.Matches(name, scratch)) {
        return true;
    }
    return HasValue(store, node) && matcher.Matches(store.Value(node), scratch);
}

std::vector<TNodeId> TTreeFind::FindAll(const TNodeStore& store, const TFindMatcher& matcher,
                                        bool searchHidden, unsigned threads) {
    if (!matcher.Searches()) {
        return {};
    }
    auto candidates = std::make_shared<const std::vector<TNodeId>>(Candidates(store, searchHidden));
    // The caller keeps the matcher alive for the whole call.
    const std::shared_ptr<const TFindMatcher> borrowed(&matcher, [](const TFindMatcher*) {});
    TFindRun run(store, candidates, borrowed, 0, {}, threads);
    run.Wait();
    return run.Matches();
}

TFindRun::TFindRun(const TNodeStore& store, std::shared_ptr<const std::vector<TNodeId>> candidates,
                   std::shared_ptr<const TFindMatcher> matcher, std::size_t start,
                   TCallbacks callbacks, unsigned threads)
    : FStore(store), FCandidates(std::move(candidates)), FMatcher(std::move(matcher)),
      FCallbacks(std::move(callbacks)) {
    const std::size_t n = FCandidates->size();
    FStart = std::min(start, n);
    // With 40000 candidates and start 20000 the ranges are 20000 to 36384, 36384 to 40000, 0 to
    // 16384 and 16384 to 20000, ends excluded. The list must be complete before the threads start,
    // since they keep references into it.
    for (std::size_t b = FStart; b < n; b += kRangeSize) {
        FRanges.push_back(TRange{b, std::min(n, b + kRangeSize), {}, false});
    }
    for (std::size_t b = 0; b < FStart; b += kRangeSize) {
        FRanges.push_back(TRange{b, std::min(FStart, b + kRangeSize), {}, false});
    }
    if (threads == 0) {
        // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    }
    threads = static_cast<unsigned>(
        std::min<std::size_t>(threads, std::max<std::size_t>(1, FRanges.size())));
    if (FRanges.empty() || !FMatcher->Searches()) {
        // Nothing to look at: done at once, on a worker like any other end.
        FActive = 1;
        FThreads.emplace_back([this] { Finish(); });
        return;
    }
    // Set to the full number before any thread starts; if it were counted up one by one, an early
    // worker could take itself for the last.
    FActive = threads;
    for (unsigned i = 0; i < threads; ++i) {
        FThreads.emplace_back([this] { Work(); });
    }
}

TFindRun::~TFindRun() {
    Cancel();
}

// A run cancelled before its end never becomes Done. Neither this nor Wait may be called from a
// callback, because the worker would then join itself.
void TFindRun::Cancel() {
    FCancelled = true;
    Wait();
}

void TFindRun::Wait() {
    for (std::thread& t : FThreads) {
        if (t.joinable()) {
            t.join();
        }
    }
}

void TFindRun::Work() {
    TFindMatcher::TScratch scratch(*FMatcher);
    const std::vector<TNodeId>& nodes = *FCandidates;
    for (;;) {
        const std::size_t index = FNextRange.fetch_add(1);
        if (index >= FRanges.size() || FCancelled) {
            break;
        }
        TRange& range = FRanges[index];
        for (std::size_t i = range.Begin; i < range.End; ++i) {
            if ((i - range.Begin) % kCancelCheck == 0 && FCancelled) {
                break;
            }
            if (TTreeFind::NodeMatches(FStore, nodes[i], *FMatcher, scratch)) {
                range.Found.push_back(nodes[i]);
            }
        }
        if (FCancelled) {
            break;
        }
        TNodeId first = kNoNode;
        {
            std::lock_guard lock(FLock);
            range.Finished = true;
            // Only an unbroken series of finished ranges counts. If range 1 ends with a hit before
            // range 0, nothing is reported yet; the worker that finishes range 0 without a hit
            // then passes over both and reports the one from range 1.
            while (FReported < FRanges.size() && FRanges[FReported].Finished) {
                if (!FFirstTold && !FRanges[FReported].Found.empty()) {
                    FFirstTold = true;
                    first = FRanges[FReported].Found.front();
                }
                ++FReported;
            }
        }
        // Called outside the lock so that other workers can go on. This worker has not yet counted
        // itself out, so OnDone cannot come before OnFirst returns.
        if (first != kNoNode && FCallbacks.OnFirst) {
            FCallbacks.OnFirst(first);
        }
    }
    Finish();
}

void TFindRun::Finish() {
    // fetch_sub returns the value before the subtraction, so 1 marks the last worker.
    if (FActive.fetch_sub(1) != 1 || FCancelled) {
        return;
    }
    // The last worker out puts the ranges back into tree order: those before the start were
    // taken last.
    std::size_t total = 0;
    for (const TRange& r : FRanges) {
        total += r.Found.size();
    }
    FMatches.reserve(total);
    std::size_t beforeStart = 0;
    std::vector<const TRange*> ordered;
    ordered.reserve(FRanges.size());
    for (const TRange& r : FRanges) {
        ordered.push_back(&r);
        if (r.Begin < FStart) {
            beforeStart += r.Found.size();
        }
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const TRange* a, const TRange* b) { return a->Begin < b->Begin; });
    for (const TRange* r : ordered) {
        FMatches.insert(FMatches.end(), r->Found.begin(), r->Found.end());
    }
    // With 3 of 5 matches before the start the index is 3; with all 5 before it, 5 % 5 wraps to 0.
    FFirstIndex = total == 0 ? 0 : beforeStart % total;
    // Set after the results are written, so a thread that sees it true can read them.
    FDone = true;
    if (FCallbacks.OnDone) {
        FCallbacks.OnDone();
    }
}
