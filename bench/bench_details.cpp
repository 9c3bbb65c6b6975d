// Rebuilding the details grid from a large selection: the elements of an array of records
// selected with Select Childs, and the elements of an array of numbers (every row then shows
// all of its parent's elements).

#include "details/TNodeGrid.h"
#include "tree/TNodeStore.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// An array member "items" of `count` records with eight members each, one of them an object.
TNodeId BuildRecords(TNodeStore& store, int count) {
    const TNodeId items = store.AppendChild(TNodeStore::kRoot, {"items", "null", 5, 1});
    std::string text;
    for (int i = 0; i < count; ++i) {
        const TNodeId e = store.AppendChild(items, {"", "null", 6, 1});
        text = std::to_string(i);
        store.AppendChild(e, {"id", text, 1, 1});
        store.AppendChild(e, {"name", "record number " + text, 2, 1});
        store.AppendChild(e, {"email", "user" + text + "@example.org", 2, 1});
        store.AppendChild(e, {"active", i % 2 ? "True" : "False", 3, 1});
        store.AppendChild(e, {"score", std::to_string(i * 37 % 1000) + ".5", 1, 1});
        store.AppendChild(e, {"city", "Vilnius", 2, 1});
        store.AppendChild(e, {"note", "null", 4, 1});
        const TNodeId tags = store.AppendChild(e, {"tags", "null", 6, 1});
        store.AppendChild(tags, {"color", "blue", 2, 1});
    }
    return items;
}

TNodeId BuildNumbers(TNodeStore& store, int count) {
    const TNodeId list = store.AppendChild(TNodeStore::kRoot, {"list", "null", 5, 1});
    for (int i = 0; i < count; ++i) {
        store.AppendChild(list, {"", std::to_string(i), 1, 1});
    }
    return list;
}

void SelectChilds(TNodeStore& store, TNodeId parent) {
    TNodeStore::TUpdateGuard update(store);
    for (TNodeId c = store.FirstChild(parent); c != kNoNode; c = store.NextSibling(c)) {
        store.SetSelected(c, true);
    }
}

void RebuildRecords(benchmark::State& state) {
    TNodeStore store;
    SelectChilds(store, BuildRecords(store, static_cast<int>(state.range(0))));
    TNodeGrid grid(store);
    for (auto _ : state) {
        grid.RebuildDetails(TNodeGrid::RowNodes(store));
        benchmark::DoNotOptimize(grid.Cells().Text(8, grid.Cells().RowCount() - 1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RebuildNumbers(benchmark::State& state) {
    TNodeStore store;
    SelectChilds(store, BuildNumbers(store, static_cast<int>(state.range(0))));
    TNodeGrid grid(store);
    for (auto _ : state) {
        grid.RebuildDetails(TNodeGrid::RowNodes(store));
        benchmark::DoNotOptimize(grid.Cells().Text(1, grid.Cells().RowCount() - 1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Painting and sorting after the rebuild: every cell of the grid painted once, then a sort.
void PaintAndSortRecords(benchmark::State& state) {
    TNodeStore store;
    SelectChilds(store, BuildRecords(store, static_cast<int>(state.range(0))));
    TNodeGrid grid(store);
    for (auto _ : state) {
        grid.RebuildDetails(TNodeGrid::RowNodes(store));
        int buttons = 0;
        for (int r = 1; r < grid.Cells().RowCount(); ++r) {
            for (int c = 1; c < grid.Cells().ColCount(); ++c) {
                buttons += grid.kgrdNodeDrawCell(c, r) ? 1 : 0;
            }
        }
        grid.SortRows(5);
        benchmark::DoNotOptimize(buttons);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(RebuildRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildNumbers)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintAndSortRecords)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
