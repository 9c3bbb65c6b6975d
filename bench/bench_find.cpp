// Find, Copy as JSON and the grid export, timed on a generated document, with the peers of the
// same run: `grep -c` and a jq path search over the same file, and our command-line `find`.
//
//   bench_find FILE CLI [REPS]
//
// FILE is a generated records document (gen_data records 100 ...), CLI our command-line tool.
// Prints a Markdown section: medians with the spread (min–max) over REPS runs.

#include "details/TGridExport.h"
#include "details/TNodeGrid.h"
#include "find/TFindMatcher.h"
#include "find/TTreeFind.h"
#include "tree/TJSONLoader.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodeStore.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct TSpread {
    double Median = 0, Min = 0, Max = 0;
};

// Takes its own copy, so sorting leaves the caller's list as it was. The list must hold at least
// one time, which main ensures by keeping REPS at 1 or more. The median is the element at size /
// 2: the third of 5, and of 4 the upper of the two middle ones.
TSpread Spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

std::string Show(const TSpread& s) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f (%.1f–%.1f)", s.Median, s.Min, s.Max);
    return text;
}

// Whatever run does counts, so callers do their preparation outside the lambda. It goes through
// std::function, whose call cost is small beside figures shown in tenths of a millisecond.
TSpread Time(int reps, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(Ms(Clock::now() - start));
    }
    return Spread(times);
}

// A whole program's wall time; its output goes to /dev/null.
TSpread TimeProgram(int reps, const std::string& command) {
    return Time(reps, [&] {
        // system() hands the command to a shell, so starting that shell is part of the time. A
        // non-zero status is only reported and the run still counts; grep also ends with 1 when no
        // line matches.
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
            std::cerr << "bench_find: failed: " << command << "\n";
        }
    });
}

// Makes one shell word of any text: inside single quotes the shell changes nothing, and a single
// quote itself closes the word, adds an escaped quote and opens it again. So it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Copies `node` with its subtree below `parent` of `to`; gives the nodes copied.
std::uint32_t CopySubtree(const TNodeStore& from, TNodeId node, TNodeStore& to, TNodeId parent) {
    std::uint32_t copied = 0;
    // Each entry pairs a source node with its parent in the target, which has been made by the
    // time the entry is pushed. Keeping the stack in a vector lets a deeply nested document be
    // copied without recursion.
    std::vector<std::pair<TNodeId, TNodeId>> stack{{node, parent}};
    while (!stack.empty()) {
        const auto [n, p] = stack.back();
        stack.pop_back();
        const TNodeId made = to.AppendChild(p, from.Data(n), from.OriginalNumber(n));
        ++copied;
        std::vector<TNodeId> children;
        for (TNodeId c = from.FirstChild(n); c != kNoNode; c = from.NextSibling(c)) {
            children.push_back(c);
        }
        // Pushed last to first, so that the first child is popped first. AppendChild is called in
        // the order of popping, so children a, b, c would otherwise arrive as c, b, a.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back({*it, made});
        }
    }
    return copied;
}

struct TFindFigures {
    TSpread Candidates, First, Count;
    std::size_t Matches = 0;
};

// Runs the search as two steps, timed apart: the walk that gathers the candidates, then a TFindRun
// over them. The caller's thread sleeps until OnDone reports the end. Matches is taken from the
// last repetition, the times from all of them.
TFindFigures TimeFind(const TNodeStore& store, const TFindOptions& options, int reps) {
    TFindFigures f;
    std::vector<double> walks, firsts, counts;
    // Built once and shared by the repetitions, so making the matcher is in none of the figures.
    auto matcher = std::make_shared<const TFindMatcher>(options);
    for (int i = 0; i < reps; ++i) {
        const auto start = Clock::now();
        auto candidates = std::make_shared<const std::vector<TNodeId>>(
            TTreeFind::Candidates(store, options.SearchHidden));
        const auto walked = Clock::now();
        // What the callbacks capture by reference is declared before run. Locals are destroyed in
        // reverse order, so run goes first and these are still there while it is being destroyed.
        std::mutex lock;
        std::condition_variable changed;
        Clock::time_point first{}, done{};
        bool haveFirst = false, finished = false;
        TFindRun::TCallbacks callbacks;
        callbacks.OnFirst = [&](TNodeId) {
            std::lock_guard l(lock);
            first = Clock::now();
            haveFirst = true;
            changed.notify_all();
        };
        callbacks.OnDone = [&] {
            std::lock_guard l(lock);
            done = Clock::now();
            finished = true;
            changed.notify_all();
        };
        TFindRun run(store, candidates, matcher, 0, callbacks);
        {
            std::unique_lock l(lock);
            // The predicate covers both orders of events: a search that finished before this point
            // is not waited for, and a wake-up from OnFirst alone goes back to sleep.
            changed.wait(l, [&] { return finished; });
        }
        // Matches and the time points are read without the mutex from here on, so this has to come
        // after finished was seen and before the first read.
        run.Wait();
        f.Matches = run.Matches().size();
        walks.push_back(Ms(walked - start));
        // The first match counted from the start of the search itself (the candidates are kept
        // by the find bar until the tree changes).
        firsts.push_back(haveFirst ? Ms(first - walked) : Ms(done - walked));
        counts.push_back(Ms(done - walked));
    }
    f.Candidates = Spread(walks);
    f.First = Spread(firsts);
    f.Count = Spread(counts);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bench_find FILE CLI [REPS]\n";
        return 2;
    }
    const std::string file = argv[1];
    const std::string cli = argv[2];
    // atoi gives 0 for text that is no number, and max turns that and negative values into one
    // run, so Spread has a value to work with.
    const int reps = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    TNodeStore store;
    {
        // The inner block ends the loader's life once the tree is built, before anything is timed.
        TJSONLoader loader(file);
        if (!loader.Parsed()) {
            std::cerr << "bench_find: " << file << " does not load\n";
            return 1;
        }
        loader.BuildTree(&store);
    }

    // A common word, a text only in the last record (the first match is the last node), and a
    // regular expression.
    struct TCase {
        const char* What;
        TFindOptions Options;
        std::string Grep;
        std::string JqTest;
    };
    // This relies on the layout of the generated document: the second top-level node holds the
    // records, and the second field of a record is the text searched for as lastGuid. The value is
    // copied into a string of its own.
    const TNodeId lastRecord = store.LastChild(store.NextSibling(store.First()));
    const std::string lastGuid(store.Value(store.NextSibling(store.FirstChild(lastRecord))));
    std::vector<TCase> cases;
    {
        TFindOptions o;
        o.Text = "Reykjavík";
        cases.push_back(
            {"substring, many matches", o, "grep -c -i 'Reykjavík'", "test(\"Reykjavík\"; \"i\")"});
        // Each TCase has its own copy of the options, so o can be changed and used again without
        // touching the cases already added.
        o.Text = lastGuid;
        cases.push_back({"substring, only in the last record", o, "grep -c -i " + Quote(lastGuid),
                         "test(\"" + lastGuid + "\"; \"i\")"});
        o.Text = "^[0-9]{5}$";
        o.Regex = true;
        // grep sees whole lines of the file, where ^ and $ would mean the ends of the line. The
        // quotes around a JSON string mark the ends of the value instead.
        cases.push_back({"regular expression", o, "grep -c -i -E '\"[0-9]{5}\"'",
                         "test(\"^[0-9]{5}$\"; \"i\")"});
    }

    std::cout << "## Find, Copy as JSON, grid export\n\n"
              << "Document: " << file << " (" << store.Count() << " nodes). " << reps
              << " runs each: median (min–max), ms. `grep -c` counts lines, the others nodes; "
                 "jq (one run: it takes about a minute) and our `find` are whole programs (load "
                 "included), the find bar's search "
                 "is in-process on the loaded tree.\n\n"
              << "| search | matches | candidate walk | first match | full count | cli find | "
                 "grep -c | jq path search |\n"
              << "|---|---|---|---|---|---|---|---|\n";
    for (const TCase& c : cases) {
        const TFindFigures f = TimeFind(store, c.Options, reps);
        std::string cliCommand = cli + " find " + Quote(file) + " " + Quote(c.Options.Text);
        if (c.Options.Regex) {
            cliCommand += " --regex";
        }
        // Capped at three runs: the default of 5 gives 3 here, while REPS of 2 stays 2.
        const TSpread cliTime = TimeProgram(std::min(reps, 3), cliCommand);
        const TSpread grep = TimeProgram(reps, c.Grep + " " + Quote(file));
        // Collects the path of each scalar whose text passes the test and prints how many there
        // are. tostring comes first because jq's test accepts strings only. The double quotes in
        // the program reach jq intact through Quote's single ones.
        const std::string jqProgram = "[paths(scalars) as $p | select(getpath($p) | tostring | " +
                                      c.JqTest + ") | $p] | length";
        const TSpread jq = TimeProgram(1, "jq " + Quote(jqProgram) + " " + Quote(file));
        std::cout << "| " << c.What << " | " << f.Matches << " | " << Show(f.Candidates) << " | "
                  << Show(f.First) << " | " << Show(f.Count) << " | " << Show(cliTime) << " | "
                  << Show(grep) << " | " << Show(jq) << " |\n";
    }

    // Copy as JSON of a subtree of about 1,000,000 nodes.
    TNodeStore big;
    const TNodeId list = big.AppendChild(TNodeStore::kRoot, TNodeData{"records", "null", 5, 1});
    // Starts at 1 for the list node itself. The limit is checked between records, so records are
    // copied whole and the total may run over: with 12 nodes a record it goes from 999,997 to
    // 1,000,009 and stops. A smaller document is copied to its end.
    std::uint32_t copied = 1;
    for (TNodeId r = store.FirstChild(store.NextSibling(store.First()));
         r != kNoNode && copied < 1'000'000; r = store.NextSibling(r)) {
        copied += CopySubtree(store, r, big, list);
    }
    std::size_t bytes = 0;
    const TSpread copy = Time(reps, [&] { bytes = TJSONSaver::NodeText(big, list).size(); });

    // Export of a grid of 10,000 rows: the first 10,000 records selected.
    TNodeStore rows;
    const TNodeId table = rows.AppendChild(TNodeStore::kRoot, TNodeData{"records", "null", 5, 1});
    int n = 0;
    for (TNodeId r = store.FirstChild(store.NextSibling(store.First())); r != kNoNode && n < 10000;
         r = store.NextSibling(r), ++n) {
        CopySubtree(store, r, rows, table);
    }
    TNodeGrid grid(rows);
    std::vector<TNodeId> selected;
    // The ids are gathered from rows, the store the grid was made on; those of the source document
    // belong to another store.
    for (TNodeId r = rows.FirstChild(table); r != kNoNode; r = rows.NextSibling(r)) {
        selected.push_back(r);
    }
    grid.RebuildDetails(selected);
    // mkdtemp writes the final name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/bench_findXXXXXX";
    if (!mkdtemp(dir)) {
        return 1;
    }
    const std::string csv = std::string(dir) + "/grid.csv";
    const TSpread text =
        Time(reps, [&] { (void)TGridExport::Text(grid.Cells(), TGridExport::TFormat::Csv); });
    // The same path is written in each repetition, so runs after the first replace an existing
    // file.
    const TSpread save =
        Time(reps, [&] { TGridExport::SaveToFile(grid.Cells(), csv, TGridExport::TFormat::Csv); });
    // Formatted once more outside the timing, just for its size.
    const std::size_t csvBytes = TGridExport::Text(grid.Cells(), TGridExport::TFormat::Csv).size();
    // The file has to go first, since rmdir removes only an empty directory.
    std::remove(csv.c_str());
    rmdir(dir);

    std::cout << "\n| operation | size | time |\n|---|---|---|\n"
              << "| Copy as JSON (text of the subtree) | " << copied << " nodes, " << bytes
              << " bytes | " << Show(copy) << " |\n"
              << "| grid export, CSV text | " << grid.Cells().RowCount() - 1 << " rows × "
              << grid.Cells().ColCount() << " columns, " << csvBytes << " bytes | " << Show(text)
              << " |\n"
              << "| grid export to a file (temporary, fsync, rename) | same | " << Show(save)
              << " |\n";
    return 0;
}
