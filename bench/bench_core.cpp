// Parse, load and save of our core against RapidJSON, nlohmann::json and simdjson, file by
// file, in one run:
//
//   bench_core [Google Benchmark flags] FILE...
//
// Benchmarks are named OPERATION/IMPLEMENTATION/FILE:
//   parse/ours       TJSON::ParseText of the text in memory
//   parse/rapidjson  rapidjson::Document::Parse (default flags)
//   parse/nlohmann   nlohmann::json::parse
//   parse/simdjson   simdjson::dom::parser::parse, the parser reused as its authors advise
//   load/ours        what the program does on Open: read the file, parse, build the tree, free
//                    the parsed values (TJSONLoader with its job runner, no window)
//   load/rapidjson   the same steps of a RapidJSON program: read the file into memory, then
//                    rapidjson::Document::Parse (default flags) of that text
//   save/ours        TJSONSaver (UTF-8) of the loaded tree to /dev/null
//   save/rapidjson   rapidjson::Writer of its DOM through a FileWriteStream to /dev/null
//   savefile/ours    TJSONSaver to a file in a temporary folder (new file, sync, rename)
//   savefile/rapidjson  the Writer to a file there, flushed and synced the same way
// The text is read before the timing starts; each result is freed outside the timed part, so
// every figure is the time until the result is ready. Wall-clock time throughout: our load
// runs on a worker thread.
#include "tree/TJSONLoader.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodeStore.h"
#include "json/TJSON.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kSink = "/dev/null";

// What the benchmarks of one file share. Only one file's data is kept at a time: the
// benchmarks run in the order they were registered, file after file.
struct TCurrent {
    std::string Path;
    std::string Text;
    std::unique_ptr<simdjson::padded_string> Padded;
    std::unique_ptr<TNodeStore> Tree;
    std::unique_ptr<rapidjson::Document> Doc;
};

TCurrent& Current() {
    static TCurrent current;
    return current;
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

TCurrent& Use(const std::string& path) {
    TCurrent& c = Current();
    if (c.Path != path) {
        c = TCurrent{};
        c.Path = path;
        c.Text = ReadFile(path);
    }
    return c;
}

TNodeStore* LoadedTree(TCurrent& c) {
    if (!c.Tree) {
        auto tree = std::make_unique<TNodeStore>();
        TJSONLoader loader(c.Path);
        if (!loader.Parsed()) {
            return nullptr;
        }
        loader.BuildTree(tree.get());
        c.Tree = std::move(tree);
    }
    return c.Tree.get();
}

rapidjson::Document* RapidDoc(TCurrent& c) {
    if (!c.Doc) {
        auto doc = std::make_unique<rapidjson::Document>();
        doc->Parse(c.Text.data(), c.Text.size());
        if (doc->HasParseError()) {
            return nullptr;
        }
        c.Doc = std::move(doc);
    }
    return c.Doc.get();
}

std::string& TempDir() {
    static std::string dir;
    return dir;
}

void Bytes(benchmark::State& state, const TCurrent& c) {
    state.counters["file_bytes"] = static_cast<double>(c.Text.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(c.Text.size()));
}

void ParseOurs(benchmark::State& state, const std::string& path) {
    TCurrent& c = Use(path);
    for (auto _ : state) {
        TJSONroot root = TJSON::ParseText(c.Text);
        if (!root) {
            state.SkipWithError("our parser rejected the file");
            break;
        }
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    Bytes(state, c);
}

void ParseRapid(benchmark::State& state, const std::string& path) {
    TCurrent& c = Use(path);
    for (auto _ : state) {
        auto doc = std::make_unique<rapidjson::Document>();
        doc->Parse(c.Text.data(), c.Text.size());
        if (doc->HasParseError()) {
            state.SkipWithError("RapidJSON rejected the file");
            break;
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    Bytes(state, c);
}

// The file read as a plain program reads it: its size, one buffer, one read after another.
std::unique_ptr<char[]> ReadWhole(const std::string& path, std::size_t& size) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return nullptr;
    }
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        std::fclose(file);
        return nullptr;
    }
    size = static_cast<std::size_t>(info.st_size);
    auto text = std::make_unique_for_overwrite<char[]>(size);
    const std::size_t got = std::fread(text.get(), 1, size, file);
    std::fclose(file);
    return got == size ? std::move(text) : nullptr;
}

void LoadRapid(benchmark::State& state, const std::string& path) {
    TCurrent& c = Use(path);
    for (auto _ : state) {
        std::size_t size = 0;
        std::unique_ptr<char[]> text = ReadWhole(path, size);
        if (!text) {
            state.SkipWithError("cannot read the file");
            break;
        }
        auto doc = std::make_unique<rapidjson::Document>();
        doc->Parse(text.get(), size);
        if (doc->HasParseError()) {
            state.SkipWithError("RapidJSON rejected the file");
            break;
        }
        state.PauseTiming();
        doc.reset();
        text.reset();
        state.ResumeTiming();
    }
    Bytes(state, c);
}

void ParseNlohmann(benchmark::State& state, const std::string& path) {
    TCurrent& c = Use(path);
    for (auto _ : state) {
        auto doc = std::make_unique<nlohmann::json>(
            nlohmann::json::parse(c.Text, nullptr, /*allow_exceptions=*/false));
        if (doc->is_discarded()) {
            state.SkipWithError("nlohmann::json rejected the file");
            break;
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    Bytes(state, c);
}

void ParseSimdjson(benchmark::State& state, const std::string& path) {
    TCurrent& c = Use(path);
    if (!c.Padded) {
        c.Padded = std::make_unique<simdjson::padded_string>(c.Text);
    }
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(*c.Padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson rejected the file");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    Bytes(state, c);
}

void LoadOurs(benchmark::State& state, const std::string& path) {
    TCurrent& c = Use(path);
    std::uint32_t nodes = 0;
    for (auto _ : state) {
        auto tree = std::make_unique<TNodeStore>();
        {
            TJSONLoader loader(path);
            if (!loader.Parsed()) {
                state.SkipWithError("the loader rejected the file");
                break;
            }
            loader.BuildTree(tree.get());
        }
        state.PauseTiming();
        nodes = tree->Count();
        tree.reset();
        state.ResumeTiming();
    }
    Bytes(state, c);
    state.counters["nodes"] = nodes;
}

void SaveOurs(benchmark::State& state, const std::string& path, bool toFile) {
    TCurrent& c = Use(path);
    const TNodeStore* tree = LoadedTree(c);
    if (!tree) {
        state.SkipWithError("the loader rejected the file");
        return;
    }
    const std::string target = toFile ? TempDir() + "/ours.json" : kSink;
    for (auto _ : state) {
        TJSONSaver saver(target);
        saver.SaveTree(tree, true);
    }
    if (toFile) {
        state.counters["out_bytes"] = static_cast<double>(std::filesystem::file_size(target));
        std::filesystem::remove(target);
    }
    Bytes(state, c);
}

void SaveRapid(benchmark::State& state, const std::string& path, bool toFile) {
    TCurrent& c = Use(path);
    const rapidjson::Document* doc = RapidDoc(c);
    if (!doc) {
        state.SkipWithError("RapidJSON rejected the file");
        return;
    }
    const std::string target = toFile ? TempDir() + "/rapidjson.json" : kSink;
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::FILE* file = std::fopen(target.c_str(), "wb");
        if (!file) {
            state.SkipWithError("cannot open the output file");
            break;
        }
        rapidjson::FileWriteStream stream(file, buffer.data(), buffer.size());
        rapidjson::Writer<rapidjson::FileWriteStream> writer(stream);
        const bool written = doc->Accept(writer);
        stream.Flush();
        bool ok = written && std::fflush(file) == 0 && !std::ferror(file);
        if (toFile) {
            ok = ok && fsync(fileno(file)) == 0;
        }
        ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            state.SkipWithError("the RapidJSON writer failed");
            break;
        }
    }
    if (toFile) {
        state.counters["out_bytes"] = static_cast<double>(std::filesystem::file_size(target));
        std::filesystem::remove(target);
    }
    Bytes(state, c);
}

std::string Label(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
        name.resize(name.size() - 5);
    }
    return name;
}

template <class F, class... A> void Register(const std::string& name, F&& f, A&&... args) {
    benchmark::RegisterBenchmark(name.c_str(), std::forward<F>(f), std::forward<A>(args)...)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::cerr << "usage: bench_core [benchmark flags] FILE...\n";
        return 2;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "halvoren-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("bench_core: mkdtemp");
        return 1;
    }
    TempDir() = dir;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string label = Label(path);
        Register("parse/ours/" + label, ParseOurs, path);
        Register("parse/rapidjson/" + label, ParseRapid, path);
        Register("parse/nlohmann/" + label, ParseNlohmann, path);
        Register("parse/simdjson/" + label, ParseSimdjson, path);
        Register("load/ours/" + label, LoadOurs, path);
        Register("load/rapidjson/" + label, LoadRapid, path);
        Register("save/ours/" + label, SaveOurs, path, false);
        Register("save/rapidjson/" + label, SaveRapid, path, false);
        Register("savefile/ours/" + label, SaveOurs, path, true);
        Register("savefile/rapidjson/" + label, SaveRapid, path, true);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Current() = TCurrent{};
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
