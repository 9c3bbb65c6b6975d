#include "tree/TJSONLoader.h"

#include "messages/TProgressSink.h"
#include "tree/TLoaderHost.h"
#include "tree/TNodeStore.h"

#include "json/TJSONstreamed.h"
#include "json/TPageMemory.h"

#include "AddressSpace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kData = HALVOREN_TEST_DATA;

// A host that remembers what the loader told it and holds a clipboard text.
class TFakeHost : public TLoaderHost {
public:
    bool HasClipboard = false;
    std::string Clipboard;
    bool HasRecent = true;
    std::vector<std::string> Recent;
    std::string Status[2];
    std::string Prefix; // what Translate puts before every text

    std::string Translate(std::string_view english) override {
        return Prefix + std::string(english);
    }
    bool ClipboardText(std::string& text) override {
        text = Clipboard;
        return HasClipboard;
    }
    void SetStatusText(int panel, std::string_view text) override { Status[panel] = text; }
    bool HasRecentList() override { return HasRecent; }
    void AddToRecent(const std::string& fileName) override { Recent.push_back(fileName); }

    void Paste(std::string text) {
        HasClipboard = true;
        Clipboard = std::move(text);
    }
};

// Records the please-wait steps: "Init:<caption>", "Continue", "Stop", "Free".
class TRecordingSink : public TProgressSink {
public:
    explicit TRecordingSink(std::vector<std::string>& log) : FLog(log) {}
    ~TRecordingSink() override { FLog.push_back("Free"); }
    void Init(std::string_view caption) override { FLog.push_back("Init:" + std::string(caption)); }
    void Continue(bool) override { FLog.push_back("Continue"); }
    void Stop() override { FLog.push_back("Stop"); }

private:
    std::vector<std::string>& FLog;
};

struct TSinkLog {
    std::vector<std::string> Log;
    TSinkLog() {
        TProgressSink::SetFactory([this] { return std::make_unique<TRecordingSink>(Log); });
    }
    ~TSinkLog() { TProgressSink::SetFactory({}); }
};

// "level type name value children" per node, in tree order.
std::vector<std::string> Rows(const TNodeStore& s) {
    std::vector<std::string> rows;
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        rows.push_back(std::to_string(s.Level(n)) + " " + std::to_string(s.NodeType(n)) + " " +
                       std::string(s.Name(n)) + " " + std::string(s.Value(n)) + " " +
                       std::to_string(s.ChildCount(n)));
    }
    return rows;
}

TEST(TJSONLoaderTest, BuildsOneNodePerValueBelowTheRoot) {
    TFakeHost host;
    TNodeStore store;
    TJSONLoader loader(kData + "/ab.json", &host);
    ASSERT_TRUE(loader.Parsed());
    loader.BuildTree(&store);
    const std::vector<std::string> expected = {
        "0 5 a null 5", "1 1  1 0",    "1 2  x 0",     "1 3  True 0",
        "1 4  null 0",  "1 6  null 0", "0 6 b null 0",
    };
    EXPECT_EQ(Rows(store), expected);
    for (TNodeId n = store.First(); n != kNoNode; n = store.Next(n)) {
        EXPECT_EQ(store.Shown(n), 1);
        EXPECT_FALSE(store.Expanded(n));
    }
    EXPECT_EQ(host.Status[0], "Total: 7");
    EXPECT_EQ(host.Status[1], "Total Visible: 2");
    EXPECT_EQ(store.UpdateDepth(), 0);
    TNodeStore again;
    loader.BuildTree(&again);
    EXPECT_EQ(again.Count(), 0u) << "the loaded tree went to the first store";
}

TEST(TJSONLoaderTest, PastedTextLoadsTheSameWayButNeverJoinsTheRecentList) {
    TFakeHost host;
    host.Paste("\xEF\xBB\xBF{\"a\":[1,\"x\",true,null,{}],\"b\":{}}");
    TNodeStore store;
    TJSONLoader loader("", &host);
    ASSERT_TRUE(loader.Parsed());
    loader.BuildTree(&store);
    EXPECT_EQ(store.Count(), 7u);
    EXPECT_TRUE(host.Recent.empty());
}

TEST(TJSONLoaderTest, RecentListGetsTheFileOnlyAfterASuccessfulBuild) {
    TFakeHost host;
    TNodeStore store;
    const std::string path = kData + "/ab.json";
    TJSONLoader loader(path, &host);
    EXPECT_TRUE(host.Recent.empty()) << "parsing alone adds nothing";
    loader.BuildTree(&store);
    EXPECT_EQ(host.Recent, std::vector<std::string>{path});

    TFakeHost noList;
    noList.HasRecent = false;
    TJSONLoader other(path, &noList);
    other.BuildTree(&store);
    EXPECT_TRUE(noList.Recent.empty());

    TFakeHost failed;
    TJSONLoader bad(kData + "/array.json", &failed);
    EXPECT_FALSE(bad.Parsed());
    bad.BuildTree(&store);
    EXPECT_TRUE(failed.Recent.empty());
}

TEST(TJSONLoaderTest, EveryKindOfParseFailureGivesNoDocument) {
    struct TCase {
        const char* what;
        std::string file;
        bool paste;
        std::string text;
        std::string failure; // the line under "Invalid JSON Format"
    };
    const std::string deep = std::string(20000, '[');
    const TCase cases[] = {
        {"top-level array from a file", kData + "/array.json", false, "",
         "expected an object at the top level"},
        {"top-level array pasted", "", true, "[1,2]", "expected an object at the top level"},
        {"top-level string pasted", "", true, "\"x\"", "expected an object at the top level"},
        {"no text on the clipboard", "", false, "", "the text is empty"},
        {"empty clipboard text", "", true, "", "the text is empty"},
        {"text that does not parse", "", true, "{\"a\":",
         "unexpected end of the text at line 1, "
         "column 6, byte 5"},
        {"file that does not parse", kData + "/broken.json", false, "", ""},
        {"missing file", kData + "/no-such-file.json", false, "",
         "Cannot open file \"" + kData + "/no-such-file.json\". No such file or directory"},
        {"a directory", kData, false, "", "Cannot open file \"" + kData + "\". Is a directory"},
        {"a device", "/dev/zero", false, "", "Cannot open file \"/dev/zero\". Not a regular file"},
        {"a file that tells no size is read as empty", "/proc/self/mem", false, "",
         "the text is empty"},
        {"nesting beyond the parser's limit", "", true, "{\"a\":" + deep + "}",
         "arrays and objects nested too deep at line 1, column 10005, byte 10004"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeHost host;
        if (c.paste) {
            host.Paste(c.text);
        }
        TNodeStore store;
        store.AppendChild(TNodeStore::kRoot, TNodeData{"kept", "1", 1, 1});
        TJSONLoader loader(c.file, &host);
        EXPECT_FALSE(loader.Parsed());
        if (!c.failure.empty()) {
            EXPECT_EQ(loader.FailureText(), "Invalid JSON Format\n" + c.failure);
        } else {
            EXPECT_EQ(loader.FailureText().rfind("Invalid JSON Format\n", 0), 0u);
        }
        loader.BuildTree(&store);
        EXPECT_EQ(store.Count(), 1u) << "a failed load leaves the tree alone";
        EXPECT_TRUE(host.Status[0].empty());
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Out of memory, played by an address-space limit in a child process and a sparse file far
// larger than it: the load says so, and the tree it would replace stays.
TEST(TJSONLoaderTest, RunningOutOfMemorySaysSoAndKeepsTheTree) {
    char pattern[] = "/tmp/halvoren-oom-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/huge.json";
    {
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("{\"a\":1}", file);
        std::fclose(file);
        ASSERT_EQ(truncate(path.c_str(), off_t{64} << 30), 0); // a hole: no disk is used
    }
    EXPECT_TRUE(PassesInAChild([&] {
        TFakeHost host;
        TNodeStore store;
        store.AppendChild(TNodeStore::kRoot, TNodeData{"kept", "1", 1, 1});
        // Room for the loader's own needs, not for the file's text.
        LimitAddressSpace(rlim_t{2} << 30);
        TJSONLoader loader(path, &host);
        loader.BuildTree(&store);
        return !loader.Parsed() && loader.FailureText() == "Not enough memory to load " + path &&
               store.Count() == 1u;
    }));
    std::remove(path.c_str());
    rmdir(dir.c_str());
}
// Out of memory while the new tree grows: a limit leaves room for the file's text and the
// workers but not for the tree, so the parse fails part way; the old tree must not have been
// touched.
TEST(TJSONLoaderTest, RunningOutOfMemoryWhileBuildingKeepsTheOldTreeUntouched) {
    char path[] = "/tmp/halvoren-oom-build-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Ten million nodes: far more tree (36 bytes a node) than text (2 bytes a node).
    std::string text = "{\"rows\":[";
    for (int i = 0; i < 10000000; ++i) {
        text += "0,";
    }
    text += "0]}";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    EXPECT_TRUE(PassesInAChild([&] {
        TFakeHost host;
        host.Paste("{\"a\":[1,{\"b\":\"c\"}],\"d\":true}");
        TNodeStore store;
        TJSONLoader old("", &host);
        old.BuildTree(&store);
        store.SetExpanded(store.First(), true);
        const std::vector<std::string> before = Rows(store);
        const std::uint64_t changes = store.ChangeCount();
        // Room for the text and the workers, not for the tree.
        LimitAddressSpace(rlim_t{300} << 20);
        TJSONLoader loader(path, &host);
        loader.BuildTree(&store);
        return !loader.Parsed() &&
               loader.FailureText() == std::string("Not enough memory to load ") + path &&
               Rows(store) == before && store.ChangeCount() == changes &&
               store.Expanded(store.First());
    }));
    std::remove(path);
}
#endif

// A fault far into a large file, after the text before it was given back, is placed as in the
// whole text.
TEST(TJSONLoaderTest, AFaultFarIntoALargeFileIsPlacedAsInTheWholeText) {
    std::string text = "{\"rows\":[\r\n";
    for (int i = 0; i < 200000; ++i) {
        text += "{\"id\":" + std::to_string(i) + ",\"s\":\"caf\xC3\xA9\"},";
        text += i % 3 ? "\n" : i % 2 ? "\r\n" : "";
    }
    text += "{\"id\":1 \"x\"}]}";
    char path[] = "/tmp/halvoren-fault-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    TJSONParseError expected;
    EXPECT_FALSE(TJSON::ParseText(text, &expected));
    TFakeHost host;
    TJSONLoader loader(path, &host);
    std::remove(path);
    EXPECT_FALSE(loader.Parsed());
    EXPECT_GT(expected.Offset, std::size_t{4} << 20);
    EXPECT_EQ(loader.Error().Offset, expected.Offset);
    EXPECT_EQ(loader.FailureText(), "Invalid JSON Format\n" + expected.Describe());
}

TEST(TJSONLoaderTest, EmptyObjectEmptiesTheTree) {
    TFakeHost host;
    TNodeStore store;
    store.AppendChild(TNodeStore::kRoot, TNodeData{"old", "1", 1, 0});
    TJSONLoader loader(kData + "/empty.json", &host);
    ASSERT_TRUE(loader.Parsed());
    loader.BuildTree(&store);
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(host.Status[0], "Total: 0");
    EXPECT_EQ(host.Status[1], "Total Visible: 0");
}

TEST(TJSONLoaderTest, EveryNodeIsShownAfterALoad) {
    TFakeHost host;
    host.Paste(R"({"x":1,"y":{"z":2}})");
    TNodeStore store;
    const TNodeId hidden = store.AppendChild(TNodeStore::kRoot, TNodeData{"x", "1", 1, 0});
    store.SetVisible(hidden, false);
    TJSONLoader loader("", &host);
    loader.BuildTree(&store);
    ASSERT_EQ(store.Count(), 3u);
    for (TNodeId n = store.First(); n != kNoNode; n = store.Next(n)) {
        EXPECT_EQ(store.Shown(n), 1);
        EXPECT_TRUE(store.IsVisible(n));
    }
}

TEST(TJSONLoaderTest, NumberTextsAndTheOriginalsTheWriterNeeds) {
    TFakeHost host;
    host.Paste(R"({"a":1e20,"b":12.50,"c":12345678901234567,"d":-0,"e":1e400,"f":+0.5,)"
               R"("g":1e-5000,"h":0.1000000000000000055511151231257827})");
    TNodeStore store;
    TJSONLoader loader("", &host);
    ASSERT_TRUE(loader.Parsed());
    loader.BuildTree(&store);
    struct TRow {
        const char* value;
        const char* original;
    };
    const TRow rows[] = {{"1E20", ""},
                         {"12.5", ""},
                         {"1.23456789012346E16", "12345678901234567"},
                         {"0", "-0"},
                         {"1E400", ""}, // the same decimal: the value text reads back as the same
                                        // number
                         {"0.5", ""},
                         {"0", "1e-5000"},
                         {"0.1", "0.1000000000000000055511151231257827"}};
    TNodeId n = store.First();
    for (const TRow& row : rows) {
        ASSERT_NE(n, kNoNode);
        EXPECT_EQ(store.Value(n), row.value);
        EXPECT_EQ(store.OriginalNumber(n), row.original) << row.value;
        n = store.NextSibling(n);
    }
}

TEST(TJSONLoaderTest, DeepDocumentsBuildWithoutRecursion) {
    const int depth = 9999; // the root object plus this many arrays stays within the parser's limit
    TFakeHost host;
    host.Paste("{\"a\":" + std::string(depth - 1, '[') + "7" + std::string(depth - 1, ']') + "}");
    TNodeStore store;
    TJSONLoader loader("", &host);
    ASSERT_TRUE(loader.Parsed());
    loader.BuildTree(&store);
    EXPECT_EQ(store.Count(), static_cast<std::uint32_t>(depth));
    TNodeId n = store.First();
    while (store.HasChildren(n)) {
        n = store.FirstChild(n);
    }
    EXPECT_EQ(store.Level(n), depth - 1);
    EXPECT_EQ(store.Value(n), "7");
}

TEST(TJSONLoaderTest, PleaseWaitStepsAndTranslatedTexts) {
    TSinkLog sink;
    TFakeHost host;
    host.Prefix = "lt:";
    TNodeStore store;
    {
        TJSONLoader loader(kData + "/ab.json", &host);
        EXPECT_EQ(sink.Log, (std::vector<std::string>{"Init:lt:Analyzing...", "Continue", "Free"}));
        sink.Log.clear();
        loader.BuildTree(&store);
        EXPECT_EQ(sink.Log, (std::vector<std::string>{"Init:lt:Building Treeview...", "Continue",
                                                      "Stop", "Free"}));
    }
    EXPECT_EQ(host.Status[0], "lt:Total: 7");
    EXPECT_EQ(host.Status[1], "lt:Total Visible: 2");

    sink.Log.clear();
    TJSONLoader failed(kData + "/array.json", &host);
    EXPECT_EQ(sink.Log, (std::vector<std::string>{"Init:lt:Analyzing...", "Continue", "Free"}));
}

// A parse started before there is a host ends exactly as the loader's own: the same steps of
// the please-wait window, the message in the host's language, the same tree, totals and list;
// also when its text was waited for first, which ends however the file turns out.
TEST(TJSONLoaderTest, AParseStartedAheadEndsAsTheLoadersOwn) {
    for (const char* name :
         {"ab.json", "example.json", "empty.json", "array.json", "broken.json"}) {
        SCOPED_TRACE(name);
        const std::string path = kData + "/" + name;
        struct TOutcome {
            std::vector<std::string> Steps;
            bool Parsed = false;
            std::string Failure;
            std::vector<std::string> Rows;
            std::string Status[2];
            std::vector<std::string> Recent;
        };
        const auto load = [&](bool ahead, bool waitForText) {
            TOutcome outcome;
            TSinkLog sink;
            TFakeHost host;
            host.Prefix = "lt:";
            TNodeStore store;
            store.AppendChild(TNodeStore::kRoot, TNodeData{"kept", "1", 1, 1});
            std::unique_ptr<TJSONLoader> loader;
            if (ahead) {
                loader = TJSONLoader::StartParse(path);
                EXPECT_NE(loader, nullptr);
                if (!loader) {
                    return outcome;
                }
                EXPECT_TRUE(sink.Log.empty()) << "nothing shows before the parse is taken over";
                EXPECT_EQ(loader->FileName(), path);
                if (waitForText) {
                    loader->WaitForText();
                }
                loader->FinishParse(&host);
            } else {
                loader = std::make_unique<TJSONLoader>(path, &host);
            }
            outcome.Parsed = loader->Parsed();
            outcome.Failure = loader->FailureText();
            loader->BuildTree(&store);
            outcome.Steps = sink.Log;
            outcome.Rows = Rows(store);
            outcome.Status[0] = host.Status[0];
            outcome.Status[1] = host.Status[1];
            outcome.Recent = host.Recent;
            return outcome;
        };
        const TOutcome own = load(false, false);
        for (const bool waitForText : {false, true}) {
            SCOPED_TRACE(waitForText ? "text waited for" : "taken over at once");
            const TOutcome ahead = load(true, waitForText);
            EXPECT_EQ(ahead.Steps, own.Steps);
            EXPECT_EQ(ahead.Parsed, own.Parsed);
            EXPECT_EQ(ahead.Failure, own.Failure);
            EXPECT_EQ(ahead.Rows, own.Rows);
            EXPECT_EQ(ahead.Status[0], own.Status[0]);
            EXPECT_EQ(ahead.Status[1], own.Status[1]);
            EXPECT_EQ(ahead.Recent, own.Recent);
        }
    }

    // Only a regular file is read ahead: a pipe would block the read until a writer came.
    char pattern[] = "/tmp/halvoren-ahead-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string fifo = std::string(pattern) + "/pipe.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {kData + "/no-such-file.json", kData, std::string("/dev/zero"), fifo, std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(TJSONLoader::StartParse(path), nullptr);
    }
    std::remove(fifo.c_str());
    rmdir(pattern);

    // A parse taken over by nobody is waited for and freed with the loader.
    EXPECT_NE(TJSONLoader::StartParse(kData + "/example.json"), nullptr);
}

TEST(TJSONLoaderTest, AddNodeAndBuildTreeEdges) {
    TFakeHost host;
    host.Paste(R"({"o":{"p":[[],{}]}})");
    TJSONLoader loader("", &host);
    ASSERT_TRUE(loader.Parsed());
    const TJSONroot document = TJSON::ParseText(host.Clipboard);
    TNodeStore store;
    EXPECT_EQ(loader.AddNode(store, kNoNode, nullptr), 0);
    EXPECT_EQ(store.Count(), 0u);
    // Below a given node, as the build does for every container.
    const TNodeId top = store.AppendChild(TNodeStore::kRoot, TNodeData{"top", "null", 6, 1});
    EXPECT_EQ(loader.AddNode(store, top, document.get()), 0);
    EXPECT_EQ(Rows(store),
              (std::vector<std::string>{"0 6 top null 1", "1 6 o null 1", "2 5 p null 2",
                                        "3 5  null 0", "3 6  null 0"}));
    loader.BuildTree(nullptr); // nothing, and the loaded tree is still there
    TNodeStore built;
    loader.BuildTree(&built);
    EXPECT_EQ(Rows(built), (std::vector<std::string>{"0 6 o null 1", "1 5 p null 2", "2 5  null 0",
                                                     "2 6  null 0"}));
}

// The build gives the parsed document back while it walks it and lets the tree reuse that
// memory; the tree must come out as from a document kept whole.
// A large tree that a load replaces is freed aside; the loads after it, a forked child's among
// them, see only their own trees.
TEST(TJSONLoaderTest, AReplacedLargeTreeGoesWithoutDisturbingTheLoadsAfterIt) {
    std::string big = "{\"rows\":[";
    constexpr int kRows = 250000; // several MB of nodes and texts
    for (int i = 0; i < kRows; ++i) {
        big += (i ? ",\"row " : "\"row ") + std::to_string(i) + "\"";
    }
    big += "]}";
    const std::vector<std::string> small = {"0 2 a x 0"};
    TFakeHost host;
    TNodeStore store;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        host.Paste(big);
        TJSONLoader large("", &host);
        large.BuildTree(&store);
        ASSERT_EQ(store.Count(), kRows + 1u);
        ASSERT_GT(store.MemoryUsage(), std::size_t{4} << 20) << "large enough to go aside";
        host.Paste("{\"a\":\"x\"}");
        TJSONLoader after("", &host);
        after.BuildTree(&store);
        EXPECT_EQ(Rows(store), small);
        EXPECT_EQ(host.Status[0], "Total: 1");
    }
#if !defined(__SANITIZE_THREAD__)
    // Forked while the last large tree may still be going: the child must not wait for a thread
    // it does not have. (ThreadSanitizer refuses threads in the child of a process that had
    // another thread at the fork.)
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TFakeHost inChild;
        inChild.Paste("{\"b\":[1,2]}");
        TNodeStore own;
        TJSONLoader loader("", &inChild);
        loader.BuildTree(&own);
        _exit(loader.Parsed() && own.Count() == 3u ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(TJSONLoaderTest, ALargeFileBuildsAsFromADocumentKeptWhole) {
    std::string text = "{\"meta\":{\"n\":1},\"rows\":[";
    constexpr int kRows = 30000; // about 5 MB: many chunks and a mapped input
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i);
        text += (i ? ",{" : "{");
        text += "\"id\":" + n + ",\"price\":" + n + ".25,\"big\":1234567890123456" + n;
        text += ",\"s\":\"text " + n + "\",\"esc\":\"a\\tb\",\"ok\":" + (i % 2 ? "true" : "false") +
                ",\"tags\":[\"x\",null,{}],\"n\":null}";
    }
    text += "],\"wide\":{"; // an object of many distinct names
    for (int i = 0; i < 500; ++i) {
        text += (i ? ",\"w" : "\"w") + std::to_string(i) + "\":" + std::to_string(i);
    }
    text += "},\"tail\":\"end\"}";
    char path[] = "/tmp/halvoren-load-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);

    TFakeHost host;
    TNodeStore built;
    {
        TJSONLoader loader(path, &host);
        ASSERT_TRUE(loader.Parsed());
        loader.BuildTree(&built);
    }
    EXPECT_EQ(TPageMemory::KeptBytes(), 0u) << "nothing is kept once the build is over";
    TNodeStore whole;
    {
        TJSONLoader loader("", &host); // only for AddNode
        const TJSONroot root = TJSONstreamed::LoadFromFile(path);
        ASSERT_TRUE(root);
        loader.AddNode(whole, kNoNode, root.get());
    }
    std::remove(path);
    EXPECT_EQ(built.Count(), kRows * 12u + 505);
    EXPECT_EQ(Rows(built), Rows(whole));
    for (TNodeId a = built.First(), b = whole.First(); a != kNoNode;
         a = built.Next(a), b = whole.Next(b)) {
        ASSERT_EQ(built.OriginalNumber(a), whole.OriginalNumber(b));
    }
}

// A large file's text is read by a few threads, a piece at a time: every byte lands in its
// place, on any number of processors. Each element tells its own place, so a piece read to the
// wrong place, shifted or left out shows.
TEST(TJSONLoaderTest, ALargeFileIsReadWholeByAnyNumberOfThreads) {
    constexpr int kElements = 600000; // 6 MB: pieces in every helper's hands
    std::string text = "{\"n\":[";
    char element[16];
    for (int i = 0; i < kElements; ++i) {
        std::snprintf(element, sizeof element, "\"%07d\",", i);
        text += element;
    }
    text += "\"end\"]}";
    char path[] = "/tmp/halvoren-pieces-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    const char* const old = std::getenv("NUMBER_OF_PROCESSORS");
    const std::string kept = old ? old : "";
    for (const char* processors : {"1", "2", "4", "16"}) {
        SCOPED_TRACE(processors);
        setenv("NUMBER_OF_PROCESSORS", processors, 1);
        TFakeHost host;
        TNodeStore built;
        TJSONLoader loader(path, &host);
        ASSERT_TRUE(loader.Parsed());
        loader.BuildTree(&built);
        TNodeId node = built.First();
        ASSERT_EQ(built.ChildCount(node), kElements + 1u);
        for (int i = 0; i < kElements; ++i) {
            node = built.Next(node);
            std::snprintf(element, sizeof element, "%07d", i);
            ASSERT_EQ(built.Value(node), element);
        }
        EXPECT_EQ(built.Value(built.Next(node)), "end");
    }
    if (old) {
        setenv("NUMBER_OF_PROCESSORS", kept.c_str(), 1);
    } else {
        unsetenv("NUMBER_OF_PROCESSORS");
    }
    std::remove(path);
}

TEST(TLoaderHostTest, Formats) {
    EXPECT_EQ(TLoaderHost::FormatCount("Total: %D", 12), "Total: 12");
    EXPECT_EQ(TLoaderHost::FormatCount("%d of %D", 3), "3 of %D");
    EXPECT_EQ(TLoaderHost::FormatCount("no number", 3), "no number");
    EXPECT_EQ(TLoaderHost::FormatTexts("Cannot create file \"%s\". %s", "/a b", "Why"),
              "Cannot create file \"/a b\". Why");
    EXPECT_EQ(TLoaderHost::FormatTexts("%S|%s|%s", "1", "2"), "1|2|%s");
}

} // namespace
