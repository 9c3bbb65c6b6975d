// Filter, clearing, Hide Empty Nodes, the field-map build and the completion check on a
// generated document of about 1,000,000 nodes. The tree is built straight in the node store,
// so the figures are those of the filter code alone.
#include "filter/TAutoComplete.h"
#include "filter/TBuildListThread.h"
#include "filter/TEmptyNodes.h"
#include "filter/TFieldList.h"
#include "filter/TTreeFilter.h"
#include "tree/TNodeStore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kRecords = 100000; // 11 nodes each, plus two top-level nodes: 1.1M

// {"name": "Shop", "items": [{"id": n, "title": "...", "price": "...", "note": "" or "x",
//   "tags": {"color": "...", "size": "...", "meta": {"code": "..."}}, "list": []}, ...]}
// Levels: items 0, records 1, their fields 2, tags' fields 3, meta's field 4.
std::unique_ptr<TNodeStore> MakeDocument(int records, bool distinctNames = false) {
    static const char* const kColors[] = {"red", "green", "blue", "black", "white"};
    auto store = std::make_unique<TNodeStore>();
    TNodeStore& s = *store;
    s.AppendChild(TNodeStore::kRoot, {"name", "Shop", 2, 1});
    const TNodeId items = s.AppendChild(TNodeStore::kRoot, {"items", "", 5, 1});
    std::string text;
    for (int i = 0; i < records; ++i) {
        const TNodeId record = s.AppendChild(items, {"", "", 6, 1});
        text = std::to_string(i);
        s.AppendChild(record, {distinctNames ? "id" + text : std::string("id"), text, 1, 1});
        text = (i % 3 == 0 ? "Red pen " : "Blue cup ") + std::to_string(i % 1000);
        s.AppendChild(record, {"title", text, 2, 1});
        s.AppendChild(record, {"price", std::to_string(i % 97) + ".50", 1, 1});
        s.AppendChild(record, {"note", i % 2 ? "" : "x", 2, 1});
        const TNodeId tags = s.AppendChild(record, {"tags", "", 6, 1});
        s.AppendChild(tags, {"color", kColors[i % 5], 2, 1});
        s.AppendChild(tags, {"size", i % 4 ? "M" : "XL", 2, 1});
        const TNodeId meta = s.AppendChild(tags, {"meta", "", 6, 1});
        s.AppendChild(meta, {"code", "C" + std::to_string(i % 50), 2, 1});
        s.AppendChild(record, {"list", "null", 5, 1});
    }
    return store;
}

TNodeStore& Document() {
    static const std::unique_ptr<TNodeStore> store = MakeDocument(kRecords);
    return *store;
}

void Counters(benchmark::State& state) {
    state.counters["nodes"] = static_cast<double>(Document().Count());
}

void BM_FilterOneLevel(benchmark::State& state) {
    TNodeStore& s = Document();
    for (auto _ : state) {
        TTreeFilter::FilterTree(s, "2.title=red", nullptr);
    }
    Counters(state);
}

void BM_FilterThreeLevels(benchmark::State& state) {
    TNodeStore& s = Document();
    for (auto _ : state) {
        TTreeFilter::FilterTree(s, "2.title=pen 3.color=red 4.code=\"C7\"", nullptr);
    }
    Counters(state);
}

void BM_ClearFilter(benchmark::State& state) {
    TNodeStore& s = Document();
    for (auto _ : state) {
        state.PauseTiming();
        TTreeFilter::FilterTree(s, "2.title=red", nullptr);
        state.ResumeTiming();
        TTreeFilter::ClearFilter(s, nullptr);
    }
    Counters(state);
}

void BM_HideEmptyNodes(benchmark::State& state) {
    TNodeStore& s = Document();
    for (auto _ : state) {
        TEmptyNodes::HideEmptyNodes(s, nullptr);
    }
    TEmptyNodes::UnhideEmptyNodes(s, nullptr);
    Counters(state);
}

void BM_BuildFieldList(benchmark::State& state) {
    TNodeStore& s = Document();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TFieldList::BuildFieldList(s));
    }
    Counters(state);
}

// What a load waits for on its own thread: the worker started (it collects the pairs itself).
void BM_BuildListThreadStart(benchmark::State& state) {
    TNodeStore& s = Document();
    TBuildListThread thread;
    for (auto _ : state) {
        thread.Start(s);
        state.PauseTiming();
        thread.WaitFor();
        state.ResumeTiming();
    }
    Counters(state);
}

// Start to published map.
void BM_BuildListThreadComplete(benchmark::State& state) {
    TNodeStore& s = Document();
    TBuildListThread thread;
    for (auto _ : state) {
        thread.Start(s);
        thread.WaitFor();
    }
    Counters(state);
}

void BM_CompletionCheck(benchmark::State& state) {
    const auto map = TFieldList::BuildFieldList(Document());
    for (auto _ : state) {
        benchmark::DoNotOptimize(TAutoComplete::CanAutoComplete(map.get(), "3.meta=1 4.co"));
    }
    state.counters["keys"] = static_cast<double>(map->size());
}

// Every record has a name of its own: 100,000 keys, and a token that only the last one holds.
void BM_CompletionCheckManyKeys(benchmark::State& state) {
    const auto store = MakeDocument(kRecords, true);
    const auto map = TFieldList::BuildFieldList(*store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TAutoComplete::CanAutoComplete(map.get(), "x 2.id99999"));
    }
    state.counters["keys"] = static_cast<double>(map->size());
}

} // namespace

BENCHMARK(BM_FilterOneLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterThreeLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideEmptyNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFieldList)->Unit(benchmark::kMillisecond);
// The part timed is far shorter than the build waited for between iterations: a fixed count
// keeps the run from taking thousands of builds.
BENCHMARK(BM_BuildListThreadStart)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_BuildListThreadComplete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompletionCheckManyKeys)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
