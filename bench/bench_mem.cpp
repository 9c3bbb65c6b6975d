// The memory of one load, measured in a fresh process (run once per case):
//
//   bench_mem ours|rapidjson|nlohmann|simdjson FILE
//
// Prints one line, tab-separated:
//   MODE  FILE  BASELINE_KB  PEAK_KB  HELD_KB  NODES  STORE_BYTES
// BASELINE_KB is the resident size before anything is read; PEAK_KB the highest resident size
// of the process during the load and HELD_KB the resident size afterwards, both less the
// baseline. For ours the load is the program's (read, parse, build the tree, free the parsed
// values), and HELD_KB is measured with the tree kept, after malloc_trim(0), as the program
// does once the tree is shown. For the peers the load is reading the file and parsing it into
// the DOM; HELD_KB is then the DOM with the text freed.
#include "tree/TJSONLoader.h"
#include "tree/TNodeStore.h"

#include <malloc.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::stol(line.substr(length + 1));
        }
    }
    return -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::move(text).str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_mem ours|rapidjson|nlohmann|simdjson FILE\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::string path = argv[2];
    const long baseline = StatusKb("VmRSS");
    long nodes = 0;
    std::size_t storeBytes = 0;
    long peak = 0;
    long held = 0;
    // The results stay alive until the held size is read.
    std::unique_ptr<TNodeStore> tree;
    std::unique_ptr<rapidjson::Document> rapid;
    std::unique_ptr<nlohmann::json> lohmann;
    std::unique_ptr<simdjson::dom::parser> simd;
    try {
        if (mode == "ours") {
            tree = std::make_unique<TNodeStore>();
            {
                TJSONLoader loader(path);
                if (!loader.Parsed()) {
                    std::cerr << "bench_mem: the loader rejected " << path << '\n';
                    return 1;
                }
                loader.BuildTree(tree.get());
            }
            peak = StatusKb("VmHWM");
            malloc_trim(0);
            nodes = tree->Count();
            storeBytes = tree->MemoryUsage();
        } else {
            std::string text = ReadFile(path);
            if (mode == "rapidjson") {
                rapid = std::make_unique<rapidjson::Document>();
                rapid->Parse(text.data(), text.size());
                if (rapid->HasParseError()) {
                    std::cerr << "bench_mem: RapidJSON rejected " << path << '\n';
                    return 1;
                }
            } else if (mode == "nlohmann") {
                lohmann = std::make_unique<nlohmann::json>(nlohmann::json::parse(text));
            } else if (mode == "simdjson") {
                simd = std::make_unique<simdjson::dom::parser>();
                // The padded copy the parser reads is part of what this way of parsing costs.
                const simdjson::padded_string padded(text);
                std::string().swap(text);
                simdjson::dom::element root;
                if (simd->parse(padded).get(root) != simdjson::SUCCESS) {
                    std::cerr << "bench_mem: simdjson rejected " << path << '\n';
                    return 1;
                }
                peak = StatusKb("VmHWM");
            } else {
                std::cerr << "bench_mem: unknown mode " << mode << '\n';
                return 2;
            }
            if (!peak) {
                peak = StatusKb("VmHWM");
            }
            std::string().swap(text);
            malloc_trim(0);
        }
    } catch (const std::exception& e) {
        std::cerr << "bench_mem: " << e.what() << '\n';
        return 1;
    }
    held = StatusKb("VmRSS");
    std::cout << mode << '\t' << path << '\t' << baseline << '\t' << peak - baseline << '\t'
              << held - baseline << '\t' << nodes << '\t' << storeBytes << '\n';
    return 0;
}
