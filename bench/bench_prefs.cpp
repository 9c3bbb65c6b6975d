// The preferences and the stored layout in the program itself (Qt, offscreen):
//   - opening the preferences window on a document with 100,000 field keys (created, shown,
//     first paint of the list);
//   - Apply of a field choice on a tree of about 1,000,000 nodes (flags, every leaf's
//     visibility in one bracket, the visible count, the views' update);
//   - start-up of the main window (created and first shown) with a stored layout against an
//     empty start, side by side in the same run.
// Each figure is the median of the repetitions, with the fastest and the slowest.
//
//   bench_prefs [repetitions]
#include "app/TFieldListModel.h"
#include "app/TFormStorage.h"
#include "app/THalvorenApplication.h"
#include "app/TXMLAppStorage.h"
#include "app/TdmJSON.h"
#include "app/TfrmJSON.h"
#include "app/TfrmNustat.h"
#include "app/UserDataDir.h"
#include "filter/TBuildListThread.h"
#include "tree/TNodeStore.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TFigure {
    double Median, Min, Max;
};

TFigure Measure(int reps, const std::function<void()>& prepare, const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        prepare();
        const auto start = TClock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

void Report(const char* what, const TFigure& f) {
    std::printf("| %-58s | %9.1f | %9.1f | %9.1f |\n", what, f.Median, f.Min, f.Max);
}

void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// 100,000 scalars with distinct names under one object: 100,000 field keys.
void FillWideKeys(TNodeStore& s) {
    const TNodeId top = s.AppendChild(TNodeStore::kRoot, {"fields", "", 6, 1});
    for (int i = 0; i < 100000; ++i) {
        s.AppendChild(top, {"field_" + std::to_string(i), std::to_string(i), 1, 1});
    }
}

// The records document of the filter figures: 100,000 records of 11 nodes, 1.1M nodes.
void FillRecords(TNodeStore& s) {
    s.AppendChild(TNodeStore::kRoot, {"name", "Shop", 2, 1});
    const TNodeId items = s.AppendChild(TNodeStore::kRoot, {"items", "", 5, 1});
    for (int i = 0; i < 100000; ++i) {
        const TNodeId record = s.AppendChild(items, {"", "", 6, 1});
        s.AppendChild(record, {"id", std::to_string(i), 1, 1});
        s.AppendChild(record, {"title", "Pen " + std::to_string(i % 1000), 2, 1});
        s.AppendChild(record, {"price", std::to_string(i % 97) + ".50", 1, 1});
        s.AppendChild(record, {"note", i % 2 ? "" : "x", 2, 1});
        const TNodeId tags = s.AppendChild(record, {"tags", "", 6, 1});
        s.AppendChild(tags, {"color", "red", 2, 1});
        s.AppendChild(tags, {"size", "M", 2, 1});
        const TNodeId meta = s.AppendChild(tags, {"meta", "", 6, 1});
        s.AppendChild(meta, {"code", "C" + std::to_string(i % 50), 2, 1});
        s.AppendChild(record, {"list", "null", 5, 1});
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    THalvorenApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString program = QStringLiteral("/opt/halvoren/halvoren-bench-prefs");
    const QString folder = BuildUserDataDir(GetUserDataDirPath(), program);
    QDir(folder).removeRecursively();

    std::printf("bench_prefs: %d repetitions, %d cores\n\n", reps, QThread::idealThreadCount());
    std::printf("| %-58s | %9s | %9s | %9s |\n", "figure", "median ms", "min ms", "max ms");
    std::printf("|%s|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str(), std::string(11, '-').c_str());

    {
        TfrmJSON window({}, program);
        FillWideKeys(window.Store());
        window.dm()->thBuildList.BuildNow(window.Store());
        window.show();
        Settle();
        std::size_t keys = 0;
        Report("preferences opened on 100,000 field keys",
               Measure(
                   reps, [] {},
                   [&] {
                       TfrmNustat prefs(window);
                       prefs.show();
                       prefs.lsbFields->repaint();
                       Settle();
                       keys = std::size_t(prefs.FieldsModel()->EntryCount());
                   }));
        if (keys != 100000) {
            std::fprintf(stderr, "expected 100000 keys, saw %zu\n", keys);
            return 1;
        }
    }
    {
        TfrmJSON window({}, program);
        FillRecords(window.Store());
        window.dm()->thBuildList.BuildNow(window.Store());
        window.show();
        Settle();
        std::printf("| %-58s | %9u |           |           |\n", "nodes of the Apply tree",
                    window.Store().Count());
        bool flip = false;
        std::unique_ptr<TfrmNustat> prefs;
        const auto prepare = [&] {
            prefs = std::make_unique<TfrmNustat>(window);
            prefs->show();
            Settle();
            flip = !flip;
            // 2.title: 100,000 leaves change their visibility every turn.
            auto& model = *prefs->FieldsModel();
            for (int i = 0; i < model.EntryCount(); ++i) {
                if (model.Entries()[std::size_t(i)].Key == "2.title") {
                    model.setData(model.IndexOf(i), flip ? Qt::Unchecked : Qt::Checked,
                                  Qt::CheckStateRole);
                }
            }
        };
        const auto apply = [&] {
            prefs->DoSaveNustat();
            Settle();
        };
        Report("Apply, one field toggled (1.1M nodes, tree collapsed)",
               Measure(reps, prepare, apply));
        // Every node on view: the tree view lays out all its rows again after the bracket.
        window.dm()->aExpandAll->trigger();
        Settle();
        Report("Apply, one field toggled (1.1M nodes, tree expanded)",
               Measure(reps, prepare, apply));
        // For comparison: another command that changes leaves' visibility in one bracket.
        bool hidden = false;
        Report("  for comparison: Hide/Unhide Empty Nodes (same tree, expanded)",
               Measure(
                   reps, [] {},
                   [&] {
                       hidden = !hidden;
                       (hidden ? window.dm()->aHideEmpty : window.dm()->aShowEmpty)->trigger();
                       Settle();
                   }));
        prefs.reset();
    }
    {
        // One run leaves a full layout behind (same size as a first start, so that both paint
        // alike); its file is put back before each stored start.
        QDir(folder).removeRecursively();
        {
            TfrmJSON window({}, program);
            window.show();
            Settle();
            window.close();
        }
        QFile file(folder + QStringLiteral("/Settings.xml"));
        const QByteArray layout = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        const auto startAndStop = [&] {
            TfrmJSON window({}, program);
            window.show();
            Settle();
            window.close();
        };
        // The two kinds of start take turns, so that both see the same machine.
        std::vector<double> empty, stored;
        for (int i = 0; i < reps; ++i) {
            QDir(folder).removeRecursively();
            empty.push_back(Measure(
                                1, [] {}, startAndStop)
                                .Median);
            QDir().mkpath(folder);
            QFile put(folder + QStringLiteral("/Settings.xml"));
            if (!put.open(QIODevice::WriteOnly) || put.write(layout) != layout.size()) {
                std::fprintf(stderr, "cannot put the layout back\n");
                return 1;
            }
            put.close();
            stored.push_back(Measure(
                                 1, [] {}, startAndStop)
                                 .Median);
        }
        const auto figure = [](std::vector<double> ms) {
            std::sort(ms.begin(), ms.end());
            return TFigure{ms[ms.size() / 2], ms.front(), ms.back()};
        };
        const TFigure e = figure(empty);
        const TFigure st = figure(stored);
        Report("start-up and shutdown, empty data folder", e);
        Report("start-up and shutdown, stored layout", st);
        std::printf("| %-58s | %9.2f |           |           |\n", "ratio stored / empty (medians)",
                    st.Median / e.Median);
    }
    {
        // The part of a start that a stored layout adds: reading the file and restoring the
        // window and its bands from it (the file the last start above left behind).
        TfrmJSON window({}, program);
        constexpr int kTimes = 1000;
        const auto start = TClock::now();
        for (int i = 0; i < kTimes; ++i) {
            window.dm()->XMLAppSaver1->SetFileName(folder + QStringLiteral("/Settings.xml"));
            window.fsSaver->RestoreFormPlacement();
            window.RestoreCoolbar();
        }
        const double each =
            std::chrono::duration<double, std::milli>(TClock::now() - start).count() / kTimes;
        std::printf("| %-58s | %9.3f |           |           |\n",
                    "reading Settings.xml and restoring from it, once", each);
    }
    QDir(folder).removeRecursively();
    return 0;
}
