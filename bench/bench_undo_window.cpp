// Undo and redo as the program does them: the document's steps, with the tree view in front
// laying out and painting after each one, on about 1,000,000 nodes. Prints milliseconds.
//
//   bench_undo_window [repetitions]     (QT_QPA_PLATFORM=offscreen for no display)
#include "UndoDocument.h"
#include "app/TJSONDocument.h"
#include "app/TJSONTreeView.h"
#include "tree/TNodeStore.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
namespace {

// Times `what` done by `f` until the view has laid out and painted what it shows.
template <typename F> double Timed(QApplication& app, QWidget& view, F&& f) {
    QElapsedTimer clock;
    clock.start();
    f();
    app.processEvents();
    view.repaint();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Undo and redo of the step on top of the stack, `reps` times each; prints every figure.
void UndoRedo(QApplication& app, QWidget& view, QUndoStack& stack, const char* what, int reps) {
    std::printf("%-34s", what);
    for (int r = 0; r < reps; ++r) {
        const double undo = Timed(app, view, [&] { stack.undo(); });
        const double redo = Timed(app, view, [&] { stack.redo(); });
        std::printf("  undo %6.1f / redo %6.1f", undo, redo);
    }
    std::printf("  ms\n");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TJSONDocument doc;
    TNodeStore& s = doc.Store();
    {
        TNodeStore::TUpdateGuard bracket(s);
        UndoDocument::AddRecords(s, "first");
        UndoDocument::AddRecords(s, "second");
        s.SetExpanded(s.First(), true);
        s.SetExpanded(s.LastChild(TNodeStore::kRoot), true);
    }
    TJSONTreeView view(s);
    view.SetDocument(&doc);
    view.resize(800, 600);
    view.show();
    app.processEvents();
    std::printf("%u nodes, %u on view\n", s.Count(), s.CountOnView());

    s.SetSelected(s.First(), true);
    std::printf("%-34s  %6.1f ms\n", "delete of 500,001 nodes",
                Timed(app, view, [&] { doc.DeleteSelected(); }));
    UndoRedo(app, view, doc.UndoStack(), "  its undo and redo", reps);
    doc.UndoStack().undo();

    // Select all of the tree (Ctrl+A): the two arrays and their 100,000 records.
    s.SelectAllOnView();
    std::printf("%-34s  %6.1f ms (%u nodes)\n", "Convert To String",
                Timed(app, view, [&] { doc.ConvertSelected(3); }), s.SelectedCount());
    UndoRedo(app, view, doc.UndoStack(), "  its undo and redo", reps);

    std::printf("%-34s  %6.1f ms\n", "sort of the whole tree by name",
                Timed(app, view, [&] { view.vtJSONHeaderClick(0, Qt::LeftButton); }));
    UndoRedo(app, view, doc.UndoStack(), "  its undo and redo", reps);
    return 0;
}
