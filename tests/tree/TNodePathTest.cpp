/*
 * Checks that the path written for a node leads back to that node, in jq syntax and in JSONPath. A
 * table of awkward member names drives two tests: one compares both spellings with fixed texts,
 * the other runs the installed jq on the path and compares its output with the value in the
 * document. The remaining tests cover array indices, the walk that reports the path of each node,
 * and a chain far too deep for recursion. JsonString and Load turn a raw name into a parsed store
 * for the table tests.
 */
#include "tree/TNodePath.h"

#include "tree/TJSONLoader.h"
#include "tree/TLoaderHost.h"
#include "tree/TNodeStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TPasteHost : public TLoaderHost {
public:
    explicit TPasteHost(std::string text) : FText(std::move(text)) {}
    bool ClipboardText(std::string& text) override {
        text = FText;
        return true;
    }

private:
    std::string FText;
};

// ASSERT_TRUE returns from this function only, so after a failed parse the calling test goes on
// with an empty store.
void Load(TNodeStore& store, const std::string& json) {
    TPasteHost host(json);
    TJSONLoader loader("", &host);
    ASSERT_TRUE(loader.Parsed()) << json;
    loader.BuildTree(&store);
}

// `name` as a JSON string literal, so the test documents can hold any name.
std::string JsonString(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        // Where char is signed, bytes of UTF-8 sequences are negative and would pass the test for
        // control characters below; as unsigned they are 0x80 or more and are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The name is a std::string because it may contain a NUL; the expected steps are plain C strings,
// as a NUL appears in them only in escaped form.
struct TNameCase {
    const char* what;
    std::string name;
    const char* jq;       // the last step of the jq path
    const char* jsonPath; // the last step of the JSONPath
};

// The two syntaxes quote by different rules, so neither column can be derived from the other: `if`
// is quoted for jq but stays bare in JSONPath, and an apostrophe is escaped only in JSONPath.
const TNameCase kHardNames[] = {
    {"identifier", "title", ".title", ".title"},
    {"underscore and digits", "_id2", "._id2", "._id2"},
    {"empty", "", ".\"\"", "['']"},
    {"blank inside", "odd name", ".\"odd name\"", "['odd name']"},
    {"leading digit", "1st", ".\"1st\"", "['1st']"},
    {"double quote", "say \"hi\"", ".\"say \\\"hi\\\"\"", "['say \"hi\"']"},
    {"single quote", "it's", ".\"it's\"", "['it\\'s']"},
    {"backslash", "a\\b", ".\"a\\\\b\"", "['a\\\\b']"},
    {"dots", "a.b.c", ".\"a.b.c\"", "['a.b.c']"},
    {"brackets", "x[0]", ".\"x[0]\"", "['x[0]']"},
    {"dollar and at", "$ref@", ".\"$ref@\"", "['$ref@']"},
    {"jq interpolation text", "\\(1)", ".\"\\\\(1)\"", "['\\\\(1)']"},
    {"jq keyword", "if", ".\"if\"", ".if"},
    {"another keyword", "end", ".\"end\"", ".end"},
    {"non-ASCII", "žąsis", ".\"žąsis\"", "['žąsis']"},
    {"beyond the BMP", "\xF0\x9F\x98\x80", ".\"\xF0\x9F\x98\x80\"", "['\xF0\x9F\x98\x80']"},
    {"line break and tab", "a\nb\tc", ".\"a\\nb\\tc\"", "['a\\nb\\tc']"},
    {"other control character", std::string("x\x01y"), ".\"x\\u0001y\"", "['x\\u0001y']"},
    {"NUL", std::string("a\0b", 3), ".\"a\\u0000b\"", "['a\\u0000b']"},
};

// Runs `jq -r` with the program in `filter` on `document`; nullopt when jq cannot be run.
std::optional<std::string> RunJq(const fs::path& dir, const std::string& filter,
                                 const std::string& document) {
    // The filter goes to jq in a file rather than on the command line, so quotes, backslashes and
    // dollar signs in a name never reach the shell.
    const fs::path program = dir / "filter.jq";
    const fs::path input = dir / "doc.json";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before jq starts. Each call overwrites the files of the one before.
    std::ofstream(program, std::ios::binary) << filter;
    std::ofstream(input, std::ios::binary) << document;
    const std::string command = "jq -r -f '" + program.string() + "' '" + input.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return std::nullopt;
    }
    std::string out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        // Appending by length keeps NUL bytes, which the output for the last name contains.
        out.append(chunk, n);
    }
    // Error messages were merged into the output by 2>&1, so a failing filter shows jq's own
    // complaint in the test result.
    if (pclose(pipe) != 0) {
        return "jq failed: " + out;
    }
    return out;
}

bool JqInstalled() {
    return std::system("jq --version >/dev/null 2>&1") == 0;
}

TEST(TNodePathTest, HardNamesInBothSyntaxes) {
    for (const TNameCase& c : kHardNames) {
        SCOPED_TRACE(c.what);
        TNodeStore store;
        // The leading 0 puts the object at index 1, so a path that always wrote index 0 would
        // fail.
        Load(store, "{\"items\":[0,{" + JsonString(c.name) + ":\"found\"}]}");
        const TNodeId element = store.NextSibling(store.FirstChild(store.First()));
        const TNodeId member = store.FirstChild(element);
        // Confirms that the name survived escaping and parsing before its paths are judged.
        ASSERT_EQ(store.Name(member), c.name);
        EXPECT_EQ(TNodePath::JqPath(store, member), std::string(".items[1]") + c.jq);
        EXPECT_EQ(TNodePath::JSONPath(store, member), std::string("$.items[1]") + c.jsonPath);
    }
}

// Every jq path, fed back to jq, finds the node's own value.
TEST(TNodePathTest, JqFindsEveryHardName) {
    if (!JqInstalled()) {
        GTEST_SKIP() << "jq is not installed";
    }
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("node_path_" + std::to_string(getpid()));
    fs::create_directories(dir);
    int index = 0;
    for (const TNameCase& c : kHardNames) {
        SCOPED_TRACE(c.what);
        const std::string marker = "found-" + std::to_string(index++);
        // For the name title this gives {"title":{"list":[7,[8,"title"]],"title":"found-0"}}. The
        // leaf is then at .title.title, and the inner string at .title.list[1][1], so the hard
        // name is tried as both a middle and a last step.
        const std::string json = "{" + JsonString(c.name) + ":{\"list\":[7,[8," +
                                 JsonString(c.name) + "]]," + JsonString(c.name) + ":\"" + marker +
                                 "\"}}";
        TNodeStore store;
        Load(store, json);
        const TNodeId top = store.First();
        const TNodeId leaf = store.LastChild(top);
        ASSERT_EQ(store.Value(leaf), marker);
        const std::string path = TNodePath::JqPath(store, leaf);
        EXPECT_EQ(RunJq(dir, path, json), marker + "\n") << path;
        // An element deep in arrays, and the container path on its own.
        const TNodeId inner = store.LastChild(store.FirstChild(top));
        // The element's value is the name itself, which jq -r prints raw and followed by a
        // newline.
        EXPECT_EQ(RunJq(dir, TNodePath::JqPath(store, store.LastChild(inner)), json),
                  c.name + "\n");
    }
    fs::remove_all(dir);
}

TEST(TNodePathTest, ElementsByIndexMembersByName) {
    TNodeStore store;
    Load(store, R"({"a":[[1,2],{"b":[{"c":3}]}],"d":{"e":{}}})");
    std::map<std::string, std::string> seen;
    TNodePath::ForEachJqPath(store, [&](TNodeId node, std::string_view path) {
        // The walk gives each node the path computed on its own.
        EXPECT_EQ(path, TNodePath::JqPath(store, node));
        seen[std::string(path)] = TNodePath::JSONPath(store, node);
    });
    // Comparing whole maps also catches a node the walk left out or a path it should not have
    // reported.
    const std::map<std::string, std::string> expected = {
        {".a", "$.a"},
        {".a[0]", "$.a[0]"},
        {".a[0][0]", "$.a[0][0]"},
        {".a[0][1]", "$.a[0][1]"},
        {".a[1]", "$.a[1]"},
        {".a[1].b", "$.a[1].b"},
        {".a[1].b[0]", "$.a[1].b[0]"},
        {".a[1].b[0].c", "$.a[1].b[0].c"},
        {".d", "$.d"},
        {".d.e", "$.d.e"},
    };
    EXPECT_EQ(seen, expected);
    // An id that is not in the store gives an empty path.
    EXPECT_EQ(TNodePath::JqPath(store, 12345), "");
}

TEST(TNodePathTest, IndicesFollowSortingAndInsertion) {
    TNodeStore store;
    Load(store, R"({"a":[10,20,30]})");
    const TNodeId a = store.First();
    const TNodeId third = store.LastChild(a);
    EXPECT_EQ(TNodePath::JqPath(store, third), ".a[2]");
    // The new node goes between 10 and 20, which moves 30 from index 2 to index 3 under an
    // unchanged id.
    store.InsertAfter(store.FirstChild(a));
    EXPECT_EQ(TNodePath::JqPath(store, third), ".a[3]");
}

TEST(TNodePathTest, DeepTreeNeedsNoDeepStack) {
    TNodeStore store;
    // The chain is appended directly, so only the path code has to cope with its depth.
    TNodeId n = store.AppendChild(TNodeStore::kRoot, TNodeData{"r", "null", 5, 1});
    for (int i = 0; i < 60000; ++i) {
        n = store.AppendChild(n, TNodeData{"", "null", 5, 1});
    }
    std::size_t longest = 0;
    // Each node of the chain lies below the one before, so the last path reported is the longest
    // and no maximum is needed.
    TNodePath::ForEachJqPath(store, [&](TNodeId, std::string_view path) { longest = path.size(); });
    // The member gives `.r`, two characters, and each of the 60000 elements adds `[0]`, three
    // more: 180002 in all.
    EXPECT_EQ(longest, 2 + 3 * std::size_t{60000});
    EXPECT_EQ(TNodePath::JqPath(store, n).size(), longest);
}

} // namespace
