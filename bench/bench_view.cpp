// The tree view in front of the node store: Expand All, Collapse All, a filter and clearing it,
// each timed until the view has laid out its rows again and painted one screen; scrolling
// through the expanded tree a screen at a time; and the memory the view holds for the expanded
// tree. The store's own share is
// in bench_tree and bench_filter; what is left here is the view's.
//
//   bench_view [google benchmark flags] [FILE]
//
// FILE is a document to load (the 100 MB records document is the one to quote); without it a
// generated tree of about 1,000,000 nodes is used. Runs under the offscreen platform.
#include "app/TJSONTreeModel.h"
#include "app/TJSONTreeView.h"
#include "filter/TTreeFilter.h"
#include "tree/TJSONLoader.h"
#include "tree/TNodeStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string GFile;

// {"records": [{"id", "name", "tags": [..], "address": {"city", "geo": [..]}}, ...]}
std::unique_ptr<TNodeStore> MakeRecords(int records) {
    auto store = std::make_unique<TNodeStore>();
    TNodeStore& s = *store;
    TNodeStore::TUpdateGuard bracket(s);
    const TNodeId list = s.AppendChild(TNodeStore::kRoot, {"records", "", jsList, 1});
    std::string text;
    for (int i = 0; i < records; ++i) {
        const TNodeId record = s.AppendChild(list, {"", "", jsObject, 1});
        text = std::to_string(i);
        s.AppendChild(record, {"id", text, jsNumber, 1});
        s.AppendChild(record, {"name", i % 3 ? "river quiet" : "amber alpha", jsString, 1});
        const TNodeId tags = s.AppendChild(record, {"tags", "", jsList, 1});
        s.AppendChild(tags, {"", "maple", jsString, 1});
        const TNodeId address = s.AppendChild(record, {"address", "", jsObject, 1});
        s.AppendChild(address, {"city", i % 4 ? "Kaunas" : "Vilnius", jsString, 1});
        const TNodeId geo = s.AppendChild(address, {"geo", "", jsList, 1});
        s.AppendChild(geo, {"", "1.5", jsNumber, 1});
        s.AppendChild(geo, {"", "2.5", jsNumber, 1});
    }
    return store;
}

TNodeStore& Store() {
    static const std::unique_ptr<TNodeStore> store = [] {
        if (GFile.empty()) {
            return MakeRecords(100000);
        }
        auto loaded = std::make_unique<TNodeStore>();
        TJSONLoader loader(GFile);
        if (!loader.Parsed()) {
            std::fprintf(stderr, "bench_view: %s does not load\n", GFile.c_str());
            std::exit(1);
        }
        loader.BuildTree(loaded.get());
        return loaded;
    }();
    return *store;
}

TJSONTreeView& View() {
    static TJSONTreeView* view = [] {
        auto* v = new TJSONTreeView(Store());
        v->resize(1000, 800);
        v->show();
        return v;
    }();
    return *view;
}

// Until the view has taken in the change and painted what a user would see.
void Settle(TJSONTreeView& view) {
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    benchmark::DoNotOptimize(view.verticalScrollBar()->maximum());
}

void Counters(benchmark::State& state) {
    state.counters["nodes"] = static_cast<double>(Store().Count());
    std::uint32_t onView = 0;
    for (TNodeId n = Store().FirstOnView(); n != kNoNode; n = Store().NextOnView(n)) {
        ++onView;
    }
    state.counters["on view"] = onView;
}

// Resident memory in bytes.
double Resident() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double resident = 0;
    statm >> pages >> resident;
    return resident * 4096.0;
}

constexpr const char* kFilter = "2.name=river";

void BM_ExpandAll(benchmark::State& state) {
    TJSONTreeView& view = View();
    TNodeStore& store = Store();
    for (auto _ : state) {
        state.PauseTiming();
        store.CollapseAll();
        Settle(view);
        state.ResumeTiming();
        view.FullExpand();
        Settle(view);
    }
    Counters(state);
}

void BM_CollapseAll(benchmark::State& state) {
    TJSONTreeView& view = View();
    TNodeStore& store = Store();
    for (auto _ : state) {
        state.PauseTiming();
        store.ExpandAll();
        Settle(view);
        state.ResumeTiming();
        view.FullCollapse();
        Settle(view);
    }
    Counters(state);
}

// The filter and its clearing with every node expanded, as after Expand All.
void BM_FilterExpanded(benchmark::State& state) {
    TJSONTreeView& view = View();
    TNodeStore& store = Store();
    for (auto _ : state) {
        state.PauseTiming();
        TTreeFilter::ClearFilter(store, nullptr);
        store.ExpandAll();
        Settle(view);
        state.ResumeTiming();
        TTreeFilter::FilterTree(store, kFilter, nullptr);
        Settle(view);
    }
    Counters(state);
}

void BM_ClearFilterExpanded(benchmark::State& state) {
    TJSONTreeView& view = View();
    TNodeStore& store = Store();
    for (auto _ : state) {
        state.PauseTiming();
        store.ExpandAll();
        TTreeFilter::FilterTree(store, kFilter, nullptr);
        Settle(view);
        state.ResumeTiming();
        TTreeFilter::ClearFilter(store, nullptr);
        Settle(view);
    }
    Counters(state);
}

// One node near the top collapsed and expanded again (the view follows the store) while everything
// below it is expanded: the rows of millions of nodes after it move.
void BM_ExpandOneInExpanded(benchmark::State& state) {
    TJSONTreeView& view = View();
    TNodeStore& store = Store();
    store.ExpandAll();
    Settle(view);
    TNodeId node = store.First();
    while (node != kNoNode && !store.HasChildren(node)) {
        node = store.Next(node);
    }
    node = node == kNoNode ? kNoNode : store.FirstChild(node);
    while (node != kNoNode && !store.HasChildren(node)) {
        node = store.Next(node);
    }
    for (auto _ : state) {
        store.SetExpanded(node, false);
        Settle(view);
        store.SetExpanded(node, true);
        Settle(view);
    }
    Counters(state);
}

// A jump to another place of the expanded tree and the paint of the screen there.
void BM_ScrollExpanded(benchmark::State& state) {
    TJSONTreeView& view = View();
    Store().ExpandAll();
    Settle(view);
    QScrollBar* bar = view.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * (step % 16) / 16));
        ++step;
        Settle(view);
    }
    bar->setValue(0);
    Counters(state);
}

// Ctrl+A on the expanded tree: every node on view selected, across all parents, and shown.
void BM_SelectAllExpanded(benchmark::State& state) {
    TJSONTreeView& view = View();
    TNodeStore& store = Store();
    store.ExpandAll();
    Settle(view);
    for (auto _ : state) {
        state.PauseTiming();
        store.ClearSelection();
        Settle(view);
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        QApplication::sendEvent(&view, &press);
        Settle(view);
    }
    state.counters["selected"] = store.SelectedCount();
    store.ClearSelection();
    Counters(state);
}

// What the view holds for the expanded tree beyond the collapsed one (the store's own memory
// does not change with expansion).
void BM_ViewMemoryExpanded(benchmark::State& state) {
    TJSONTreeView& view = View();
    TNodeStore& store = Store();
    double held = 0;
    for (auto _ : state) {
        store.CollapseAll();
        Settle(view);
        const double collapsed = Resident();
        store.ExpandAll();
        Settle(view);
        held = Resident() - collapsed;
    }
    state.counters["view MB"] = held / (1024.0 * 1024.0);
    state.counters["rows MB"] =
        static_cast<double>(view.JSONModel()->MemoryUsage()) / (1024.0 * 1024.0);
    Counters(state);
}

BENCHMARK(BM_ExpandAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CollapseAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FilterExpanded)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClearFilterExpanded)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExpandOneInExpanded)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_SelectAllExpanded)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScrollExpanded)->Unit(benchmark::kMillisecond)->Iterations(32);
BENCHMARK(BM_ViewMemoryExpanded)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        GFile = argv[1];
    }
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
