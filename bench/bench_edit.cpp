// Editing a value in place, as the user does it with F2: opening the editor, typing into it,
// accepting with Enter and cancelling with Escape, on a short value (the peer) and on a 1 MB
// base64 and a 10 MB string value. Prints milliseconds and the memory the editor took.
//
//   bench_edit [repetitions]     (QT_QPA_PLATFORM=offscreen for no display)
#include "app/TJSONDocument.h"
#include "app/TJSONTreeView.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using D = TTreeDisplay;

// Each measurement leaves its value this many bytes longer, because the typed keys are accepted
// and stored.
constexpr int kKeys = 20;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        // The colon in the key makes the whole field name match; atol then skips the blanks before
        // the number and stops at the unit after it.
        if (line.rfind(key, 0) == 0) {
            return std::atol(line.c_str() + key.size());
        }
    }
    // An unreadable status file or an absent field gives 0 rather than an error.
    return 0;
}

// Starts the peak of the resident set afresh at the current size.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The seed is fixed, so every run edits the same text. Characters are picked from bits 16 to 21 of
// the generator's state, since the low bits of such a generator repeat after short periods.
std::string Base64(std::size_t size) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text(size, 'A');
    unsigned state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = alphabet[(state >> 16) & 63];
    }
    return text;
}

double Ms(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// sendEvent delivers directly instead of queueing, so the widget has handled both events on return
// and a clock around this call covers that work.
void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Times are in milliseconds and memory in kB; main divides the memory by 1024 for its MB columns.
struct TFigures {
    double Open = 0, KeyMean = 0, KeyMax = 0, Accept = 0, Cancel = 0;
    long OpenKb = 0, PeakKb = 0;
};

// Waits until the view has closed its editor.
void WaitClosed(QApplication& app, TJSONTreeView& view) {
    // Call this only after a key that closes the editor: the loop has no time limit. The extra
    // pass below handles events still queued once the editor is gone.
    while (view.indexWidget(view.currentIndex())) {
        app.processEvents();
    }
    app.processEvents();
}

TFigures Measure(QApplication& app, TJSONTreeView& view, TNodeStore& s, TNodeId node) {
    TFigures f;
    const std::size_t before = s.Value(node).size();
    s.SetFocus(node, kColumnValue);
    // Events caused by the focus change are handled before the memory baseline and the clock
    // start, which keeps them out of the opening figures.
    app.processEvents();
    app.processEvents();
    const long rss = StatusKb("VmRSS");
    ResetPeak();

    QElapsedTimer clock;
    clock.start();
    view.EditNode();
    app.processEvents();
    QWidget* editor = view.indexWidget(view.currentIndex());
    if (!editor) {
        std::fprintf(stderr, "no editor opened\n");
        std::exit(1);
    }
    // repaint draws at once, so the opening time includes the first painting of the text.
    editor->repaint();
    f.Open = Ms(clock);
    f.OpenKb = StatusKb("VmRSS") - rss;

    // Moving the cursor drops any selection, so typing inserts after the first character instead
    // of replacing the text: "hello, world" becomes "hx...xello, world".
    Key(editor, Qt::Key_Home);
    Key(editor, Qt::Key_Right);
    for (int k = 0; k < kKeys; ++k) {
        clock.restart();
        Key(editor, Qt::Key_X, QStringLiteral("x"));
        editor->repaint();
        const double ms = Ms(clock);
        f.KeyMean += ms / kKeys;
        f.KeyMax = std::max(f.KeyMax, ms);
    }
    clock.restart();
    Key(editor, Qt::Key_Return);
    WaitClosed(app, view);
    f.Accept = Ms(clock);
    // The peak spans opening, typing and accepting, but not the cancelled edit below.
    f.PeakKb = StatusKb("VmHWM") - rss;
    // Each "x" is one byte in the store, so 12 bytes must have become 32.
    if (s.Value(node).size() != before + kKeys) {
        std::fprintf(stderr, "the edit was not stored whole: %zu bytes, expected %zu\n",
                     s.Value(node).size(), before + kKeys);
        std::exit(1);
    }

    // A second edit, with its opening untimed, is changed by one key so that Escape has a
    // modification to discard.
    view.EditNode();
    app.processEvents();
    editor = view.indexWidget(view.currentIndex());
    Key(editor, Qt::Key_X, QStringLiteral("x"));
    clock.restart();
    Key(editor, Qt::Key_Escape);
    WaitClosed(app, view);
    f.Cancel = Ms(clock);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an argument there are 3 repetitions; zero, negative or non-numeric input gives 1.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    TJSONDocument doc;
    TNodeStore& s = doc.Store();
    struct TCase {
        const char* What;
        TNodeId Node;
    };
    std::vector<TCase> cases;
    cases.push_back({"short string (12 bytes)",
                     s.AppendChild(TNodeStore::kRoot, {"short", "hello, world", D::jsString, 1})});
    cases.push_back(
        {"1 MB base64 string",
         s.AppendChild(TNodeStore::kRoot, {"base64", Base64(1 << 20), D::jsString, 1})});
    cases.push_back(
        {"10 MB string",
         s.AppendChild(TNodeStore::kRoot, {"huge", std::string(10'000'000, 'v'), D::jsString, 1})});
    TJSONTreeView view(s);
    view.SetDocument(&doc);
    // Accepted text travels from the view to the document through this connection, and the size
    // check in Measure relies on it.
    QObject::connect(&view, &TJSONTreeView::vtJSONNewText, &doc,
                     [&doc](TNodeId node, int column, const QString& text) {
                         doc.EditText(node, column, text);
                     });
    view.resize(800, 400);
    view.show();
    view.activateWindow();
    app.processEvents();

    std::printf("%-26s %10s %10s %10s %10s %10s %10s %10s\n", "value", "open ms", "key ms",
                "key max", "accept ms", "cancel ms", "open MB", "peak MB");
    for (const TCase& c : cases) {
        // Repetitions share the node and print a row each without averaging; with 3 of them the
        // short value starts at 12, 32 and 52 bytes.
        for (int r = 0; r < reps; ++r) {
            const TFigures f = Measure(app, view, s, c.Node);
            std::printf("%-26s %10.2f %10.3f %10.3f %10.2f %10.2f %10.1f %10.1f\n", c.What, f.Open,
                        f.KeyMean, f.KeyMax, f.Accept, f.Cancel, f.OpenKb / 1024.0,
                        f.PeakKb / 1024.0);
        }
    }
    return 0;
}
