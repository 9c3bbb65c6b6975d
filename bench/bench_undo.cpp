// Undo and redo of the document's steps on about 1,000,000 nodes: deleting a subtree of
// 500,000 nodes, Convert To on 100,000 selected nodes, a sort of the whole tree; and the memory
// each step holds for its undo. Only the store and the step are measured: a view in front of
// the store resets once per step (one update bracket) and adds its own cost.
#include "UndoDocument.h"
#include "tree/TDeleteChange.h"
#include "tree/TNodeStore.h"
#include "tree/TOrderChange.h"
#include "tree/TRecordChange.h"
#include "tree/TTreeDisplay.h"
#include "tree/TTypeConversion.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using D = TTreeDisplay;

TNodeStore& Document() {
    static const std::unique_ptr<TNodeStore> store = [] {
        auto s = std::make_unique<TNodeStore>();
        TNodeStore::TUpdateGuard bracket(*s);
        UndoDocument::AddRecords(*s, "first");
        UndoDocument::AddRecords(*s, "second");
        s->ExpandAll();
        return s;
    }();
    return *store;
}

void Counters(benchmark::State& state, const TNodeStore& s, const TTreeChange& change) {
    state.counters["nodes"] = static_cast<double>(s.Count());
    state.counters["touched"] = static_cast<double>(change.Size());
    state.counters["undo_bytes"] = static_cast<double>(change.MemoryUsage());
}

// Deleting "first" with its 500,000 nodes.
void BM_UndoDelete500k(benchmark::State& state) {
    TNodeStore& s = Document();
    TDeleteChange change(s, {s.First()});
    for (auto _ : state) {
        change.Undo();
        state.PauseTiming();
        change.Redo();
        state.ResumeTiming();
    }
    change.Undo();
    Counters(state, s, change);
}

void BM_RedoDelete500k(benchmark::State& state) {
    TNodeStore& s = Document();
    TDeleteChange change(s, {s.First()});
    for (auto _ : state) {
        state.PauseTiming();
        change.Undo();
        state.ResumeTiming();
        change.Redo();
    }
    change.Undo();
    Counters(state, s, change);
}

// The 50,000 records of each half selected (Ctrl+A on the expanded top level and its
// children would span parents; these are two sibling sets converted in one step).
std::unique_ptr<TRecordChange> Convert100k(TNodeStore& s, int index) {
    std::vector<TNodeId> nodes;
    for (TNodeId half = s.First(); half != kNoNode; half = s.NextSibling(half)) {
        for (TNodeId c = s.FirstChild(half); c != kNoNode; c = s.NextSibling(c)) {
            nodes.push_back(c);
        }
    }
    auto change = std::make_unique<TRecordChange>(s, nodes);
    {
        TNodeStore::TUpdateGuard bracket(s);
        for (const TNodeId n : nodes) {
            TTypeConversion::ConvertNodeDataType(s, n, index);
        }
    }
    change->Finish();
    return change;
}

void BM_ConvertTo100k(benchmark::State& state) {
    TNodeStore& s = Document();
    for (auto _ : state) {
        auto change = Convert100k(s, 4);
        state.PauseTiming();
        change->Undo();
        change.reset();
        state.ResumeTiming();
    }
}

void BM_UndoConvert100k(benchmark::State& state) {
    TNodeStore& s = Document();
    auto change = Convert100k(s, 4);
    for (auto _ : state) {
        change->Undo();
        state.PauseTiming();
        change->Redo();
        state.ResumeTiming();
    }
    change->Undo();
    Counters(state, s, *change);
}

void BM_RedoConvert100k(benchmark::State& state) {
    TNodeStore& s = Document();
    auto change = Convert100k(s, 4);
    for (auto _ : state) {
        state.PauseTiming();
        change->Undo();
        state.ResumeTiming();
        change->Redo();
    }
    change->Undo();
    Counters(state, s, *change);
}

std::unique_ptr<TOrderChange> SortByName(TNodeStore& s) {
    auto change = std::make_unique<TOrderChange>(s);
    s.SortTree([&s](TNodeId a, TNodeId b) { return D::vtJSONCompareNodes(s, a, b, 1); });
    change->Finish();
    return change;
}

void BM_SortTree(benchmark::State& state) {
    TNodeStore& s = Document();
    for (auto _ : state) {
        auto change = SortByName(s);
        state.PauseTiming();
        change->Undo();
        change.reset();
        state.ResumeTiming();
    }
}

void BM_UndoSort(benchmark::State& state) {
    TNodeStore& s = Document();
    auto change = SortByName(s);
    for (auto _ : state) {
        change->Undo();
        state.PauseTiming();
        change->Redo();
        state.ResumeTiming();
    }
    change->Undo();
    Counters(state, s, *change);
}

void BM_RedoSort(benchmark::State& state) {
    TNodeStore& s = Document();
    auto change = SortByName(s);
    for (auto _ : state) {
        state.PauseTiming();
        change->Undo();
        state.ResumeTiming();
        change->Redo();
    }
    change->Undo();
    Counters(state, s, *change);
}

} // namespace

BENCHMARK(BM_UndoDelete500k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoDelete500k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertTo100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoConvert100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoConvert100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoSort)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
