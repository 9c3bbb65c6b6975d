// The node store's share of Expand All, Collapse All, the visible count and painting a screen
// of rows, on trees of about 1,000,000 nodes and on a parent with 1,000 or 5,000,000 children.
// Only the store is measured: the view in front of it adds its own cost. Each on a tree as a
// load leaves it ("loaded": made by the builder) and on one made node by node, as after an
// edit of the structure ("edited").
#include "tree/TNodeStore.h"
#include "tree/TNodeStoreBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int kRecords = 100000; // 10 nodes each plus one: about 1,000,000 nodes

// {"items": [{"id", "title", "price", "note", "tags": {"color", "size", "meta": {"code"}}}, ...]}
std::unique_ptr<TNodeStore> MakeRecords(int records) {
    auto store = std::make_unique<TNodeStore>();
    TNodeStore& s = *store;
    TNodeStore::TUpdateGuard bracket(s);
    const TNodeId items = s.AppendChild(TNodeStore::kRoot, {"items", "", 5, 1});
    std::string text;
    for (int i = 0; i < records; ++i) {
        const TNodeId record = s.AppendChild(items, {"", "", 6, 1});
        text = std::to_string(i);
        s.AppendChild(record, {"id", text, 1, 1});
        s.AppendChild(record, {"title", "Item " + text, 2, 1});
        s.AppendChild(record, {"price", std::to_string(i % 97) + ".50", 1, 1});
        s.AppendChild(record, {"note", i % 2 ? "" : "x", 2, 1});
        const TNodeId tags = s.AppendChild(record, {"tags", "", 6, 1});
        s.AppendChild(tags, {"color", i % 3 ? "red" : "blue", 2, 1});
        s.AppendChild(tags, {"size", i % 4 ? "M" : "XL", 2, 1});
        const TNodeId meta = s.AppendChild(tags, {"meta", "", 6, 1});
        s.AppendChild(meta, {"code", "C" + std::to_string(i % 50), 2, 1});
    }
    return store;
}

// The same tree as a load leaves it.
std::unique_ptr<TNodeStore> Loaded(const TNodeStore& from) {
    auto store = std::make_unique<TNodeStore>();
    TNodeStore::TBuilder builder(*store);
    int open = 0;
    int level = 0;
    for (TNodeId n = from.First(); n != kNoNode;) {
        for (; open > level; --open) {
            builder.Close();
        }
        if (from.HasChildren(n)) {
            builder.Open(from.Name(n), from.Value(n), from.NodeType(n));
            ++open;
        } else {
            builder.Add(from.Name(n), from.Value(n), from.NodeType(n));
        }
        n = from.NextWithLevel(n, level);
    }
    builder.Finish();
    return store;
}

TNodeStore& Records(bool loaded) {
    static const std::unique_ptr<TNodeStore> edited = MakeRecords(kRecords);
    static const std::unique_ptr<TNodeStore> built = Loaded(*edited);
    return loaded ? *built : *edited;
}

// One top-level array with `children` numbers, expanded. One such store is kept at a time.
TNodeStore& Flat(std::uint32_t children, bool loaded) {
    static std::unique_ptr<TNodeStore> store;
    static std::uint32_t made = 0;
    static bool madeLoaded = false;
    if (!store || made != children || madeLoaded != loaded) {
        store.reset();
        store = std::make_unique<TNodeStore>();
        {
            TNodeStore::TUpdateGuard bracket(*store);
            const TNodeId list = store->AppendChild(TNodeStore::kRoot, {"values", "", 5, 1});
            for (std::uint32_t i = 0; i < children; ++i) {
                store->AppendChild(list, {"", std::to_string(i), 1, 1});
            }
        }
        if (loaded) {
            store = Loaded(*store);
        }
        store->SetExpanded(store->First(), true);
        made = children;
        madeLoaded = loaded;
    }
    return *store;
}

void Nodes(benchmark::State& state, const TNodeStore& s) {
    state.counters["nodes"] = static_cast<double>(s.Count());
}

void BM_ExpandAll(benchmark::State& state, bool loaded) {
    TNodeStore& s = Records(loaded);
    for (auto _ : state) {
        state.PauseTiming();
        s.CollapseAll();
        state.ResumeTiming();
        s.ExpandAll();
    }
    Nodes(state, s);
}

void BM_CollapseAll(benchmark::State& state, bool loaded) {
    TNodeStore& s = Records(loaded);
    for (auto _ : state) {
        state.PauseTiming();
        s.ExpandAll();
        state.ResumeTiming();
        s.CollapseAll();
    }
    Nodes(state, s);
}

// "Total Visible: %D" after Expand All: every node is on view.
void BM_CountOnViewExpanded(benchmark::State& state, bool loaded) {
    TNodeStore& s = Records(loaded);
    s.ExpandAll();
    std::uint32_t count = 0;
    for (auto _ : state) {
        count = s.CountOnView();
        benchmark::DoNotOptimize(count);
    }
    state.counters["on_view"] = count;
    Nodes(state, s);
}

// What the view asks of the store for a screenful of 60 rows: the row's node, its record,
// level and child count. The screen jumps through the list, as a scroll bar drag does.
void BM_ScreenOfRows(benchmark::State& state, bool loaded) {
    const auto children = static_cast<std::uint32_t>(state.range(0));
    TNodeStore& s = Flat(children, loaded);
    const TNodeId list = s.First();
    benchmark::DoNotOptimize(s.ChildAt(list, 0)); // the first paint makes the row table
    std::uint64_t seed = 12345;
    for (auto _ : state) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const std::uint32_t top = static_cast<std::uint32_t>((seed >> 33) % (children - 60));
        for (std::uint32_t row = top; row < top + 60; ++row) {
            const TNodeId node = s.ChildAt(list, row);
            const TNodeData data = s.Data(node);
            benchmark::DoNotOptimize(data);
            benchmark::DoNotOptimize(s.Level(node) + s.ChildCount(node));
        }
    }
    Nodes(state, s);
}

} // namespace

BENCHMARK_CAPTURE(BM_ExpandAll, loaded, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExpandAll, edited, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseAll, loaded, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseAll, edited, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountOnViewExpanded, loaded, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountOnViewExpanded, edited, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenOfRows, loaded, true)
    ->Arg(1000)
    ->Arg(5000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScreenOfRows, edited, false)
    ->Arg(1000)
    ->Arg(5000000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
