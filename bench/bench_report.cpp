// Turns the results of one benchmark run into the Markdown tables of bench/results/latest.md:
//
//   bench_report --core CORE.json --mem MEM.tsv --proc PROC.tsv
//                [--extra TITLE FILE.json GOAL_MS]...
//
// CORE.json is bench_core's Google Benchmark JSON output; MEM.tsv holds bench_mem lines;
// PROC.tsv lines "TOOL<TAB>FILE-LABEL<TAB>" followed by bench_proc's output. Each --extra adds a
// table of another Google Benchmark program's results, each figure held against GOAL_MS
// (0: no goal; a completion check is held against a tenth of it).
//
// Figures are medians of the repetitions. Ratios are ours divided by the peer's: below 1 is
// better. A ratio that misses its goal is marked "✗", one that reaches it "✓".
#include <rapidjson/document.h>
#include <rapidjson/istreamwrapper.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using TOpt = std::optional<double>;

// Gathers what the results file says about one run name, which may be spread over several entries:
// one per repetition and one per aggregate. A non-empty Error marks the whole run as failed, and
// Ms then gives no time for it.
struct TRun {
    std::vector<double> Times; // ms, one per repetition
    TOpt Median;               // ms, the aggregate when the program computed one
    TOpt Cv;                   // the spread of the repetitions (stddev / mean)
    std::map<std::string, double> Counters;
    std::string Error;
};

// Google Benchmark results by run name (the "/real_time" suffix dropped), in file order.
struct TResults {
    std::map<std::string, TRun> Runs;
    // The map sorts by name, so the order of the file is kept here. ReadBenchmarks adds a name to
    // both together, which is why the tables can call Runs.at on these names without a check.
    std::vector<std::string> Order;

    // Gives nothing for an unknown or failed run, which the tables print as a dash. The median
    // computed by the benchmark program comes first; without it the repetitions are sorted in a
    // copy and the middle taken, so 1, 2, 4 and 9 give (2 + 4) / 2 = 3.
    TOpt Ms(const std::string& name) const {
        const auto it = Runs.find(name);
        if (it == Runs.end() || !it->second.Error.empty()) {
            return std::nullopt;
        }
        const TRun& run = it->second;
        if (run.Median) {
            return run.Median;
        }
        if (run.Times.empty()) {
            return std::nullopt;
        }
        std::vector<double> t = run.Times;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    // Nothing is returned both for an unknown run and for a run without this counter, so a missing
    // counter shows as a dash and not as 0.
    TOpt Counter(const std::string& name, const std::string& counter) const {
        const auto it = Runs.find(name);
        if (it == Runs.end()) {
            return std::nullopt;
        }
        const auto c = it->second.Counters.find(counter);
        return c == it->second.Counters.end() ? TOpt{} : TOpt{c->second};
    }
};

// 1,500,000 ns and 1,500 us both come out as 1.5. A value in ms, or in a unit not named here,
// passes through unchanged.
double ToMs(double value, const std::string& unit) {
    if (unit == "ns") {
        return value / 1e6;
    }
    if (unit == "us") {
        return value / 1e3;
    }
    if (unit == "s") {
        return value * 1e3;
    }
    return value;
}

// Folds the entries of one Google Benchmark file into one TRun per name. A file that cannot be
// read or has another shape is reported on standard error and gives empty results, so the report
// goes on without its rows.
TResults ReadBenchmarks(const std::string& path) {
    TResults results;
    std::ifstream in(path);
    if (!in) {
        std::cerr << "bench_report: cannot read " << path << '\n';
        return results;
    }
    rapidjson::IStreamWrapper stream(in);
    rapidjson::Document doc;
    doc.ParseStream(stream);
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("benchmarks")) {
        std::cerr << "bench_report: " << path << " is no Google Benchmark output\n";
        return results;
    }
    // Google Benchmark writes user counters as plain members beside its own fields, so a counter
    // can be told only by not being in this list. A numeric field of the format that is missing
    // here would show up among the counters in ExtraTable.
    static const std::string kKnown[] = {"name",
                                         "family_index",
                                         "per_family_instance_index",
                                         "run_name",
                                         "run_type",
                                         "repetitions",
                                         "repetition_index",
                                         "threads",
                                         "iterations",
                                         "real_time",
                                         "cpu_time",
                                         "time_unit",
                                         "aggregate_name",
                                         "aggregate_unit",
                                         "error_occurred",
                                         "error_message",
                                         "bytes_per_second",
                                         "items_per_second",
                                         "label"};
    for (const auto& b : doc["benchmarks"].GetArray()) {
        // run_name is the same for the repetitions and the aggregates of a run, while name carries
        // endings such as _median. Keying on it brings them together in one TRun.
        std::string name =
            b.HasMember("run_name") ? b["run_name"].GetString() : b["name"].GetString();
        const std::string suffix = "/real_time";
        // load/ours/records-10MB/real_time becomes load/ours/records-10MB, the form in which
        // CoreTables looks names up.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            name.resize(name.size() - suffix.size());
        }
        // try_emplace leaves an existing run untouched, so later entries add to it and the name
        // enters Order once.
        auto [it, inserted] = results.Runs.try_emplace(name);
        if (inserted) {
            results.Order.push_back(name);
        }
        TRun& run = it->second;
        // One failed repetition is enough to fail the run, even if others gave times. The name is
        // already in Order by now, so the failure can still be listed.
        if (b.HasMember("error_occurred") && b["error_occurred"].GetBool()) {
            run.Error = b.HasMember("error_message") ? b["error_message"].GetString() : "error";
            continue;
        }
        if (!b.HasMember("real_time")) {
            continue;
        }
        const std::string unit = b.HasMember("time_unit") ? b["time_unit"].GetString() : "ns";
        const double ms = ToMs(b["real_time"].GetDouble(), unit);
        const std::string type = b.HasMember("run_type") ? b["run_type"].GetString() : "iteration";
        // Of the aggregates only cv and median are used; the mean and the standard deviation are
        // passed over along with their counters.
        if (type == "aggregate") {
            const std::string aggregate =
                b.HasMember("aggregate_name") ? b["aggregate_name"].GetString() : "";
            if (aggregate == "cv") {
                run.Cv = b["real_time"].GetDouble(); // a fraction, whatever the time unit
            }
            if (aggregate != "median") {
                continue; // the counters of stddev and cv are spreads, not figures
            }
            run.Median = ms;
        } else {
            run.Times.push_back(ms);
        }
        for (const auto& m : b.GetObject()) {
            const std::string key = m.name.GetString();
            if (m.value.IsNumber() &&
                std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown)) {
                // A later entry overwrites an earlier one. When the median aggregate follows the
                // repetitions, its counters are the ones that stay.
                run.Counters[key] = m.value.GetDouble();
            }
        }
    }
    return results;
}

// bench_mem lines: MODE FILE BASELINE PEAK HELD NODES STORE_BYTES, keyed "MODE/LABEL".
struct TMem {
    double PeakKb = 0, HeldKb = 0, Nodes = 0, StoreBytes = 0;
};

// Gives the file's name without folder and ending: data/records-10MB.json becomes records-10MB.
// Without a slash, npos + 1 wraps to 0 and the whole name is taken. The result must equal the
// label in the benchmark names, or the figures of a file do not meet in its row.
std::string LabelOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
        name.resize(name.size() - 5);
    }
    return name;
}

// A file that cannot be opened yields an empty map, and the memory columns then show dashes. Lines
// with missing fields are skipped, and a second line for the same mode and file replaces the
// first.
std::map<std::string, TMem> ReadMem(const std::string& path) {
    std::map<std::string, TMem> mem;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string mode, file;
        double baseline = 0;
        TMem m;
        // Mode and path are split at tabs, so a path may contain spaces. The baseline is read only
        // to get past its column: bench_mem has already taken it off the peak and held sizes.
        if (std::getline(fields, mode, '\t') && std::getline(fields, file, '\t') &&
            fields >> baseline >> m.PeakKb >> m.HeldKb >> m.Nodes >> m.StoreBytes) {
            mem[mode + "/" + LabelOf(file)] = m;
        }
    }
    return mem;
}

// PROC lines: TOOL LABEL MEDIAN_MS MIN_MS MAX_RSS_KB, keyed "TOOL/LABEL".
struct TProc {
    double MedianMs = 0, MaxRssKb = 0;
    bool Failed = false;
};

// Reads one line per tool and file; the fastest time is read but not kept. Lines that have neither
// the three numbers nor a failure mark are dropped, which the tables show like a tool that was not
// run.
std::map<std::string, TProc> ReadProc(const std::string& path) {
    std::map<std::string, TProc> proc;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tool, label;
        double minMs = 0;
        TProc p;
        if (std::getline(fields, tool, '\t') && std::getline(fields, label, '\t')) {
            if (fields >> p.MedianMs >> minMs >> p.MaxRssKb) {
                proc[tool + "/" + label] = p;
            } else if (line.find("\tfailed") != std::string::npos) {
                p.Failed = true;
                proc[tool + "/" + label] = p;
            }
        }
    }
    return proc;
}

// The one place where a missing figure becomes a dash, so the callers can pass results on without
// testing them. digits is the number of decimals.
std::string Fixed(TOpt value, int digits) {
    if (!value) {
        return "–";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, *value);
    return text;
}

// Times in ms with three significant digits or so.
std::string Time(TOpt ms) {
    if (!ms) {
        return "–";
    }
    // Fewer decimals as the value grows: 0.1234 gives 0.123, 5.678 gives 5.68, 56.78 gives 56.8
    // and 567.8 gives 568.
    return Fixed(ms, *ms < 1 ? 3 : *ms < 10 ? 2 : *ms < 100 ? 1 : 0);
}

// A missing operand makes the ratio missing, so it shows as a dash and TGoal::Add leaves it out.
// The same goes for a divisor of zero or below, which a memory figure can be once the baseline is
// taken off.
TOpt Div(TOpt a, TOpt b) {
    if (!a || !b || *b <= 0) {
        return std::nullopt;
    }
    return *a / *b;
}

// Memory counts 1024 kB to the MB, whereas the file and output sizes in the tables are divided by
// 1e6.
TOpt Mb(TOpt kb) {
    return kb ? TOpt{*kb / 1024.0} : TOpt{};
}

// A ratio against its goal (at most `goal`).
std::string Ratio(TOpt ratio, double goal) {
    if (!ratio) {
        return "–";
    }
    // The unrounded ratio is compared, so 1.004 against a goal of 1 prints as 1.00 with a cross.
    // Reaching the goal exactly counts as met.
    return Fixed(ratio, 2) + (*ratio <= goal ? " ✓" : " ✗");
}

// Over the files: how many reach the goal, the geometric mean and the worst case.
// The limit may depend on the file (Limits: a generated document of 10 MB or more, the numbers
// document); Limit is the general one.
struct TGoal {
    // A big of 0 means no separate limit for large documents, and Big then takes the general one.
    // Numbers stays 0 when not given, and For takes that as no special case.
    TGoal(std::string title, double limit, double big = 0, double numbers = 0)
        : Title(std::move(title)), Limit(limit), Big(big ? big : limit), Numbers(numbers) {}

    std::string Title;
    double Limit;
    double Big;     // generated documents of 10 MB and more
    double Numbers; // the numbers documents; 0: as the others of their size
    int Met = 0, Count = 0;
    // Sum of the logarithms, from which the table makes the geometric mean as exp(LogSum / Count).
    // Ratios of 0.5 and 2 cancel out and give 1.
    double LogSum = 0;
    // The largest ratio as such, not the one furthest over its own limit: 1.5 under a limit of 2
    // ranks as worse than 1.2 over a limit of 1.
    double Worst = 0;
    std::string WorstFile;

    double For(const std::string& file) const {
        // Checked before the size, so a numbers limit holds for numbers documents large and small.
        if (Numbers && file.rfind("numbers-", 0) == 0) {
            return Numbers;
        }
        // For records-100MB the prefix and the MB at the end match, and atof reads 100 from the
        // rest, stopping at the M, so Big applies. records-1MB is below 10 and records-1KB has
        // another ending; both get the general limit.
        for (const char* kind : {"records-", "numbers-", "wide-", "deep-"}) {
            const std::size_t length = std::strlen(kind);
            if (file.compare(0, length, kind) == 0 && file.size() > length + 2 &&
                file.compare(file.size() - 2, 2, "MB") == 0 &&
                std::atof(file.c_str() + length) >= 10) {
                return Big;
            }
        }
        return Limit;
    }

    void Add(TOpt ratio, const std::string& file) {
        // A file without this ratio is not counted at all, so the total after the slash in the
        // goals table can be lower than the number of files.
        if (!ratio) {
            return;
        }
        ++Count;
        // Adds 1 when the file's own limit is reached and 0 when it is not.
        Met += *ratio <= For(file);
        LogSum += std::log(*ratio);
        if (*ratio > Worst) {
            Worst = *ratio;
            WorstFile = file;
        }
    }
};

// Joins the three sources by file label and prints the main table, the summary of the goals, a
// second table of figures and the notes on spread and failures. The goals are filled while the
// main table is printed, so their summary has to come after it.
void CoreTables(const TResults& core, const std::map<std::string, TMem>& mem,
                const std::map<std::string, TProc>& proc) {
    std::vector<std::string> labels;
    for (const std::string& name : core.Order) {
        // The runs of our load decide which files get a row and in which order. The 10 is the
        // length of load/ours/. A load that failed still gives its file a row, with dashes for the
        // missing figures.
        if (name.rfind("load/ours/", 0) == 0) {
            labels.push_back(name.substr(10));
        }
    }
    // The pointer to member picks the column, so one lookup serves every figure of a TMem; procOf
    // does the same for TProc.
    const auto memOf = [&](const std::string& key, double TMem::*field) -> TOpt {
        const auto it = mem.find(key);
        return it == mem.end() ? TOpt{} : TOpt{it->second.*field};
    };
    const auto procOf = [&](const std::string& key, double TProc::*field) -> TOpt {
        const auto it = proc.find(key);
        // A failed program keeps zeros in its fields. Treating it as missing stops those zeros
        // from entering a ratio and its goal.
        return it == proc.end() || it->second.Failed ? TOpt{} : TOpt{it->second.*field};
    };
    // A program that ran and failed (jq stops at 256 levels of nesting) says so.
    const auto procTime = [&](const std::string& key) {
        const auto it = proc.find(key);
        return it != proc.end() && it->second.Failed ? std::string("fails")
                                                     : Time(procOf(key, &TProc::MedianMs));
    };
    // The position of a goal ties it to the ratios array and to the numbers passed to mark in the
    // loop below, so the three must change together. The numbers after the title are the general
    // limit, the one for large documents and the one for numbers documents.
    std::vector<TGoal> goals = {
        {"load ≤ RapidJSON read and parse (generated, 10 MB and more; others ≤ 2 ×)", 2.0, 1.0},
        {"load ≤ 0.5 × nlohmann::json parse", 0.5},
        {"load peak ≤ RapidJSON peak (numbers ≤ 1.25 ×)", 1.0, 0, 1.25},
        {"held ≤ RapidJSON held (numbers ≤ 1.25 ×)", 1.0, 0, 1.25},
        {"save ≤ 2 × RapidJSON Writer", 2.0},
        {"cli save ≤ 0.5 × jq -c .", 0.5},
        {"window ≤ 1.1 × cli stats", 1.1},
    };

    // The titles, the row of dashes and the output in the loop must agree in number and order of
    // columns; nothing checks this.
    std::cout
        << "## Parse, load, memory and save, side by side\n\n"
        << "Times in ms (median), memory in MB above the process's own baseline. "
           "Ratios: ours ÷ peer.\n\n"
        << "RapidJSON: its parse of the text in memory; RJ load: reading the file and "
           "that parse, the same steps as our load.\n\n"
        << "| file | MB | nodes | parse | load | RapidJSON | RJ load | nlohmann | simdjson "
           "| load÷RJ parse | load÷RJ load | load÷nl | peak | held | RJ peak | RJ held | peak÷RJ "
           "| held÷RJ "
           "| save | RJ Writer | save÷RJ | cli save | jq -c . | cli÷jq | window "
           "| window÷cli stats |\n"
        << "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:"
           "|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    for (const std::string& f : labels) {
        const TOpt bytes = core.Counter("load/ours/" + f, "file_bytes");
        const TOpt nodes = core.Counter("load/ours/" + f, "nodes");
        const TOpt parse = core.Ms("parse/ours/" + f);
        const TOpt load = core.Ms("load/ours/" + f);
        const TOpt rj = core.Ms("parse/rapidjson/" + f);
        const TOpt rjLoad = core.Ms("load/rapidjson/" + f);
        const TOpt nl = core.Ms("parse/nlohmann/" + f);
        const TOpt sj = core.Ms("parse/simdjson/" + f);
        const TOpt peak = Mb(memOf("ours/" + f, &TMem::PeakKb));
        const TOpt held = Mb(memOf("ours/" + f, &TMem::HeldKb));
        const TOpt rjPeak = Mb(memOf("rapidjson/" + f, &TMem::PeakKb));
        const TOpt rjHeld = Mb(memOf("rapidjson/" + f, &TMem::HeldKb));
        const TOpt save = core.Ms("save/ours/" + f);
        const TOpt rjSave = core.Ms("save/rapidjson/" + f);
        const TOpt cliSave = procOf("cli-save/" + f, &TProc::MedianMs);
        const TOpt jq = procOf("jq/" + f, &TProc::MedianMs);
        const TOpt window = procOf("window/" + f, &TProc::MedianMs);
        // One entry per goal, in the order of goals. The ratio of our load to RapidJSON's parse
        // alone is printed as well but has no goal, so it is not in here.
        const TOpt ratios[] = {Div(load, rjLoad),
                               Div(load, nl),
                               Div(peak, rjPeak),
                               Div(held, rjHeld),
                               Div(save, rjSave),
                               Div(cliSave, jq),
                               Div(window, procOf("cli-stats/" + f, &TProc::MedianMs))};
        for (std::size_t g = 0; g < goals.size(); ++g) {
            goals[g].Add(ratios[g], f);
        }
        // Takes the limit through For, so the mark in the row follows the same rule as the count
        // that Add keeps.
        const auto mark = [&](std::size_t g) { return Ratio(ratios[g], goals[g].For(f)); };
        std::cout << "| " << f << " | " << Fixed(bytes ? TOpt{*bytes / 1e6} : TOpt{}, 2) << " | "
                  << Fixed(nodes, 0) << " | " << Time(parse) << " | " << Time(load) << " | "
                  << Time(rj) << " | " << Time(rjLoad) << " | " << Time(nl) << " | " << Time(sj)
                  << " | " << Fixed(Div(load, rj), 2) << " | " << mark(0) << " | " << mark(1)
                  << " | " << Fixed(peak, 1) << " | " << Fixed(held, 1) << " | " << Fixed(rjPeak, 1)
                  << " | " << Fixed(rjHeld, 1) << " | " << mark(2) << " | " << mark(3) << " | "
                  << Time(save) << " | " << Time(rjSave) << " | " << mark(4) << " | "
                  << procTime("cli-save/" + f) << " | " << procTime("jq/" + f) << " | " << mark(5)
                  << " | " << procTime("window/" + f) << " | " << mark(6) << " |\n";
    }

    // The empty window has no document and so no row of its own. Its figure is filed under the
    // label none and printed only if it was measured.
    if (proc.count("window-empty/none")) {
        std::cout << "\nThe window without a document, whole process until its first paint: "
                  << procTime("window-empty/none") << " ms (records-1KB in the table: the same "
                  << "with a small document).\n";
    }

    std::cout << "\n### Goals over all files\n\n"
              << "| goal | files reaching it | geometric mean | worst (file) |\n"
              << "|---|--:|--:|---|\n";
    // With a Count of 0 there is neither a mean nor a worst case, and the test also keeps the
    // division by zero out.
    for (const TGoal& g : goals) {
        std::cout << "| " << g.Title << " | " << g.Met << " / " << g.Count << " | "
                  << (g.Count ? Fixed(std::exp(g.LogSum / g.Count), 2) : "–") << " | "
                  << (g.Count ? Fixed(g.Worst, 2) + " (" + g.WorstFile + ")" : "–") << " |\n";
    }

    std::cout << "\n### More figures per file\n\n"
              << "parse÷RJ and parse÷simdjson: our parser alone. B/node: bytes the node store "
                 "holds per node. save to file: a new file in a temporary folder, synced (ours "
                 "also renamed over the target). cli stats: the command-line tool's whole run "
                 "(read, parse, build, totals), the reference for opening in the window.\n\n"
              << "| file | parse÷RJ | parse÷simdjson | B/node | nl peak | simdjson peak "
                 "| save to file | RJ to file | ÷RJ | ours out MB | RJ out MB | cli stats ms "
                 "| cli stats max RSS MB |\n"
              << "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    for (const std::string& f : labels) {
        const TOpt parse = core.Ms("parse/ours/" + f);
        // Nodes and store bytes both come from bench_mem, so the bytes per node divide two figures
        // of the same process: 5,500,000 bytes over 100,000 nodes print as 55.0.
        const TOpt nodes = memOf("ours/" + f, &TMem::Nodes);
        const TOpt store = memOf("ours/" + f, &TMem::StoreBytes);
        const TOpt saveFile = core.Ms("savefile/ours/" + f);
        const TOpt rjFile = core.Ms("savefile/rapidjson/" + f);
        const TOpt outOurs = core.Counter("savefile/ours/" + f, "out_bytes");
        const TOpt outRj = core.Counter("savefile/rapidjson/" + f, "out_bytes");
        std::cout << "| " << f << " | " << Fixed(Div(parse, core.Ms("parse/rapidjson/" + f)), 2)
                  << " | " << Fixed(Div(parse, core.Ms("parse/simdjson/" + f)), 2) << " | "
                  << Fixed(Div(store, nodes), 1) << " | "
                  << Fixed(Mb(memOf("nlohmann/" + f, &TMem::PeakKb)), 1) << " | "
                  << Fixed(Mb(memOf("simdjson/" + f, &TMem::PeakKb)), 1) << " | " << Time(saveFile)
                  << " | " << Time(rjFile) << " | " << Fixed(Div(saveFile, rjFile), 2) << " | "
                  << Fixed(outOurs ? TOpt{*outOurs / 1e6} : TOpt{}, 2) << " | "
                  << Fixed(outRj ? TOpt{*outRj / 1e6} : TOpt{}, 2) << " | "
                  << procTime("cli-stats/" + f) << " | "
                  << Fixed(Mb(procOf("cli-stats/" + f, &TProc::MaxRssKb)), 1) << " |\n";
    }

    // The spread comes first in the pair, so sorting orders by it and the last entry names the
    // least steady run. Runs of the peers are included, and runs without a cv aggregate are left
    // out.
    std::vector<std::pair<double, std::string>> spreads;
    for (const std::string& name : core.Order) {
        if (core.Runs.at(name).Cv) {
            spreads.emplace_back(*core.Runs.at(name).Cv, name);
        }
    }
    if (!spreads.empty()) {
        std::sort(spreads.begin(), spreads.end());
        // The values are fractions, hence the factor of 100: 0.034 prints as 3.4 %. With an even
        // number of runs the upper of the two middle ones is taken.
        std::cout << "\nSpread of the repetitions (standard deviation ÷ mean): median "
                  << Fixed(spreads[spreads.size() / 2].first * 100, 1) << " %, largest "
                  << Fixed(spreads.back().first * 100, 1) << " % (" << spreads.back().second
                  << ").\n";
    }

    // Set with the first failure, so the heading appears once, and not at all when nothing failed.
    bool errors = false;
    for (const std::string& name : core.Order) {
        const TRun& run = core.Runs.at(name);
        if (!run.Error.empty()) {
            if (!errors) {
                std::cout << "\nRuns that failed:\n\n";
                errors = true;
            }
            std::cout << "- " << name << ": " << run.Error << '\n';
        }
    }
    std::cout << '\n';
}

// A time in the unit that suits it.
std::string Duration(TOpt ms) {
    if (!ms) {
        return "–";
    }
    // 0.0052 ms prints as 5.20 µs, 0.25 ms as 250 µs and 1500 ms as 1.50 s; between 1 and 1000 ms,
    // Time chooses the decimals.
    if (*ms < 1) {
        const double us = *ms * 1e3;
        return Fixed(us, us < 10 ? 2 : us < 100 ? 1 : 0) + " µs";
    }
    if (*ms >= 1000) {
        return Fixed(*ms / 1e3, 2) + " s";
    }
    return Time(ms) + " ms";
}

// Prints one row per run in the order of the file, holding its median against the goal. A goalMs
// of 0 leaves the goal as a dash and the last column blank.
void ExtraTable(const std::string& title, const TResults& results, double goalMs) {
    std::cout << "## " << title << "\n\n";
    // Also reached when the file could not be read, because ReadBenchmarks then returns empty
    // results.
    if (results.Order.empty()) {
        std::cout << "No results.\n\n";
        return;
    }
    std::cout << "| benchmark | median | counters | goal | reached |\n"
              << "|---|--:|---|--:|:-:|\n";
    for (const std::string& name : results.Order) {
        const TRun& run = results.Runs.at(name);
        std::string counters;
        // The counters come in order of name, as the map holds them, and are rounded to whole
        // numbers. The size of the input is left out.
        for (const auto& [key, value] : run.Counters) {
            if (key == "file_bytes") {
                continue;
            }
            counters += (counters.empty() ? "" : ", ") + key + " " + Fixed(value, 0);
        }
        const TOpt ms = results.Ms(name);
        double goal = goalMs;
        // Decided by the name of the run: with a goal of 100 ms, a run with Completion in its name
        // is held against 10 ms.
        if (goal > 0 && name.find("Completion") != std::string::npos) {
            goal /= 10;
        }
        // A failed run shows its message in place of the time. Ms gives nothing for it, so the
        // last column stays blank instead of showing a cross.
        std::cout << "| " << name << " | "
                  << (run.Error.empty() ? Duration(ms) : "failed: " + run.Error) << " | "
                  << counters << " | " << (goal > 0 ? Duration(goal) : "–") << " | "
                  << (goal > 0 && ms ? (*ms <= goal ? "✓" : "✗") : "") << " |\n";
    }
    std::cout << '\n';
}

int Usage() {
    std::cerr << "usage: bench_report --core CORE.json --mem MEM.tsv --proc PROC.tsv "
                 "[--extra TITLE FILE.json GOAL_MS]...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string corePath, memPath, procPath;
    struct TExtra {
        std::string Title, Path;
        double Goal;
    };
    std::vector<TExtra> extras;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The count is tested together with the name, so an option whose value is missing falls
        // through to the usage text, as an unknown one does.
        if (arg == "--core" && i + 1 < argc) {
            corePath = argv[++i];
        } else if (arg == "--mem" && i + 1 < argc) {
            memPath = argv[++i];
        } else if (arg == "--proc" && i + 1 < argc) {
            procPath = argv[++i];
        } else if (arg == "--extra" && i + 3 < argc) {
            // atof gives 0 for text that is no number, which ExtraTable takes as no goal. The step
            // of 3 below passes the title, the file and the goal, and the loop then moves on to
            // the next option.
            extras.push_back({argv[i + 1], argv[i + 2], std::atof(argv[i + 3])});
            i += 3;
        } else {
            return Usage();
        }
    }
    // The memory and process files only add columns to the core tables, so without --core they are
    // not read. With --core alone their columns show dashes.
    if (!corePath.empty()) {
        CoreTables(ReadBenchmarks(corePath), ReadMem(memPath), ReadProc(procPath));
    }
    for (const TExtra& e : extras) {
        ExtraTable(e.Title, ReadBenchmarks(e.Path), e.Goal);
    }
    return 0;
}
