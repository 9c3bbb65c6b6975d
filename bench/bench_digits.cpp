// The value texts of numbers: the full check that each is the exact 15-digit rounding of its
// number (the test program runs a bounded form of it), and the time the value texts of the
// numbers of some documents take.
//
//   bench_digits COUNT REPS FILE...
//
// Prints a Markdown section: how many numbers the check compared and how many differed (it
// exits with 1 on any), then per document the numbers it holds and the median nanoseconds per
// number, over REPS passes, of the value text from the number's text and the parser's plain
// mark (TValueText::OfNumberText, for a reader that keeps only the text), and of reading the
// number in the document and its value text from that scan (TJSONnumberScan,
// TValueText::OfNumber: what the loader does).
#include "NumberProof.h"
#include "tree/TValueText.h"
#include "json/TJSONnumberScan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The loop's results go here, so that the work is not left out.
volatile std::size_t gKeep = 0;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

struct TNumber {
    std::string_view Text;
    bool Plain;
};

// The number texts of a document, found by the parsers' own number reading (strings skipped).
std::vector<TNumber> Numbers(const std::string& text) {
    std::vector<TNumber> numbers;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            for (++p; p < end && *p != '"'; ++p) {
                if (*p == '\\') {
                    ++p;
                }
            }
            ++p;
        } else if (c == '-' || c == '+' || (c >= '0' && c <= '9')) {
            TJSONnumberScan scan;
            if (!scan.Read(p, end)) {
                ++p;
                continue;
            }
            numbers.push_back({{p, static_cast<std::size_t>(scan.End - p)}, scan.Plain});
            p = scan.End;
        } else {
            ++p;
        }
    }
    return numbers;
}

std::string Label(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.size() > 5 && name.ends_with(".json") ? name.substr(0, name.size() - 5) : name;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bench_digits COUNT REPS FILE...\n";
        return 2;
    }
    const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
    const int reps = std::max(1, std::atoi(argv[2]));

    // The check, split over a few threads (each its own seed and range of cases).
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::uint64_t> checked(threads);
    std::vector<std::vector<std::string>> failures(threads);
    {
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                checked[t] = numberproof::Check(1000 + t, count / threads, failures[t]);
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
    }
    std::uint64_t total = 0;
    std::size_t differences = 0;
    for (unsigned t = 0; t < threads; ++t) {
        total += checked[t];
        differences += failures[t].size();
    }
    std::cout << "## Value texts of numbers\n\n";
    std::cout << "- exact 15-digit rounding checked on " << total
              << " random and adversarial numbers against the C library's rounding: "
              << (differences ? std::to_string(differences) + " (or more) differ" : "all equal")
              << "\n";
    for (const auto& list : failures) {
        for (const std::string& failure : list) {
            std::cout << "  - " << failure << "\n";
        }
    }
    std::cout << "\n| document | numbers | value text, ns per number | read and value text, ns per "
                 "number |\n|---|---:|---:|---:|\n";
    for (int i = 3; i < argc; ++i) {
        const std::string text = ReadFile(argv[i]);
        const std::vector<TNumber> numbers = Numbers(text);
        if (numbers.empty()) {
            continue;
        }
        const char* const end = text.data() + text.size();
        std::size_t sink = 0;
        const auto median = [&](const auto& pass) {
            std::vector<double> times;
            for (int r = 0; r < reps; ++r) {
                const auto start = std::chrono::steady_clock::now();
                pass();
                times.push_back(std::chrono::duration<double, std::nano>(
                                    std::chrono::steady_clock::now() - start)
                                    .count() /
                                static_cast<double>(numbers.size()));
            }
            std::sort(times.begin(), times.end());
            return times[times.size() / 2];
        };
        const double fromText = median([&] {
            TValueText::TNumberText out;
            for (const TNumber& number : numbers) {
                sink += TValueText::OfNumberText(number.Text, number.Plain, out).size() + out.Exact;
            }
        });
        const double fromScan = median([&] {
            TValueText::TNumberText out;
            for (const TNumber& number : numbers) {
                TJSONnumberScan scan;
                scan.Read(number.Text.data(), end);
                sink += TValueText::OfNumber(scan, out).size() + out.Exact;
            }
        });
        char line[200];
        std::snprintf(line, sizeof line, "| %s | %zu | %.1f | %.1f |\n", Label(argv[i]).c_str(),
                      numbers.size(), fromText, fromScan);
        std::cout << line;
        gKeep = sink;
    }
    return differences ? 1 : 0;
}
