/*
 * Checks TJSONSaver from two sides: the exact text it makes of a tree, and what a save does to the
 * files on disk. The text tests fill a TNodeStore by hand with Add or from JSON with Load, call
 * ToText for UTF-8 or ANSI and compare bytes; the round-trip tests load that text into a second
 * store and compare Dump rows. The file tests construct a saver with a path, call SaveTree, and
 * then look at contents, permissions and directory entries. Failures arrive as EFCreateError or
 * EWriteError with the path and the system's reason in the message. Some tests change state of the
 * whole process, such as the progress sink factory or the file size limit, and must put it back
 * for the tests after them.
 */
#include "tree/TJSONSaver.h"

#include "jobs/TKeptPools.h"
#include "messages/TProgressSink.h"
#include "tree/ESaveError.h"
#include "tree/TJSONLoader.h"
#include "tree/TLoaderHost.h"
#include "tree/TNodeStore.h"
#include "json/TJSON.h"
#include "json/TJSONbase.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Joined with "/example.json" below, so the macro needs no slash at its end.
const std::string kData = HALVOREN_TEST_DATA;

// Feeds a test's JSON to the loader as clipboard text, so that no file is needed to fill a tree.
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

// The tree the program shows for `json`.
void Load(TNodeStore& store, const std::string& json) {
    TPasteHost host(json);
    TJSONLoader loader("", &host);
    // A failed ASSERT returns from this function only: the calling test goes on with a store that
    // was not filled. The macro also requires a function that returns void, which is why the store
    // is an out parameter.
    ASSERT_TRUE(loader.Parsed()) << json;
    loader.BuildTree(&store);
}

// Returns the new node's id so that children can be hung under it; kNoNode as the parent makes a
// top-level member.
TNodeId Add(TNodeStore& s, TNodeId parent, std::string_view name, std::string_view value,
            std::uint8_t type) {
    return s.AppendChild(parent, TNodeData{name, value, type, 1});
}

// A file that cannot be opened gives an empty string, so a missing file shows up as a difference
// in contents.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it,
    // so the file is complete when Write returns.
    std::ofstream(path, std::ios::binary) << text;
}

// The worked example: one line break is LF CR.
const std::string kExample =
    "{\n\r"
    "\"Caption\":\"Open...\",\"Count\":2,\"Items\": [\"New\",\"Save...\"\n\r"
    "],\"Font\": {\"Name\":\"Tahoma\",\"Size\":8\n\r"
    "},\"Enabled\":true\n\r"
    "}";

// A directory of its own per test, removed afterwards.
class TJSONSaverFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/halvoren-saver-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        FDir = pattern;
    }
    void TearDown() override { fs::remove_all(FDir); }
    std::string Path(const char* name) const { return FDir + "/" + name; }
    // Sorted because a directory is iterated in no fixed order. Tests compare the whole list, so a
    // temporary file left behind by a save makes them fail.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(FDir)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string FDir;
};

TEST(TJSONSaverTest, WorkedExampleByteForByte) {
    TNodeStore built;
    Add(built, kNoNode, "Caption", "Open...", jsString);
    Add(built, kNoNode, "Count", "2", jsNumber);
    // Containers carry the value "null", which must not appear in the output: only their type and
    // children count.
    const TNodeId items = Add(built, kNoNode, "Items", "null", jsList);
    Add(built, items, "", "New", jsString);
    Add(built, items, "", "Save...", jsString);
    const TNodeId font = Add(built, kNoNode, "Font", "null", jsObject);
    Add(built, font, "Name", "Tahoma", jsString);
    Add(built, font, "Size", "8", jsNumber);
    Add(built, kNoNode, "Enabled", "True", jsBoolean);
    // The example is pure ASCII, so both encodings must give the same bytes.
    EXPECT_EQ(TJSONSaver::ToText(built, false), kExample);
    EXPECT_EQ(TJSONSaver::ToText(built, true), kExample);

    // The same text must come from the tree the loader builds, which ties the hand-made nodes
    // above to what a real file gives.
    TNodeStore loaded;
    TJSONLoader loader(kData + "/example.json");
    ASSERT_TRUE(loader.Parsed());
    loader.BuildTree(&loaded);
    EXPECT_EQ(TJSONSaver::ToText(loaded, true), kExample);
}

TEST(TJSONSaverTest, LayoutEdges) {
    struct TCase {
        const char* what;
        const char* json;
        const char* written;
    };
    // In these texts a line break stands after the root's opening brace and before each closing
    // bracket, nowhere else, so the empty tree has two in a row. A space follows the colon only
    // where the value is an array or object.
    const TCase cases[] = {
        {"empty tree", "{}", "{\n\r\n\r}"},
        {"empty array and object members", R"({"a":[],"o":{}})",
         "{\n\r\"a\": [\n\r],\"o\": {\n\r}\n\r}"},
        {"containers as array elements have no name part", R"({"l":[{"x":1},[2],[],{}]})",
         "{\n\r\"l\": [{\"x\":1\n\r},[2\n\r],[\n\r],{\n\r}\n\r]\n\r}"},
        {"scalars without names", R"({"l":["s",1.5,false,null]})",
         "{\n\r\"l\": [\"s\",1.5,false,null\n\r]\n\r}"},
        {"a container closing a container", R"({"a":{"b":{"c":1}},"d":2})",
         "{\n\r\"a\": {\"b\": {\"c\":1\n\r}\n\r},\"d\":2\n\r}"},
        {"an empty member name keeps its name part", R"({"":1,"":{"x":2},"":"s"})",
         "{\n\r\"\":1,\"\": {\"x\":2\n\r},\"\":\"s\"\n\r}"},
        {"escapes in names and strings", "{\"q\\\"b\\\\\":\"l\\n\\r\\t\\b\\f\\u0001\\u001f/\"}",
         "{\n\r\"q\\\"b\\\\\":\"l\\n\\r\\t\\b\\f\\u0001\\u001F/\"\n\r}"},
        {"numbers as the value text, or as read when that loses digits",
         R"({"a":12.50,"b":1e20,"c":12345678901234567,"d":-0,"e":+00.30000000000000004})",
         "{\n\r\"a\":12.5,\"b\":1E20,\"c\":12345678901234567,\"d\":-0,"
         "\"e\":0.30000000000000004\n\r}"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TNodeStore store;
        Load(store, c.json);
        // In the last case 12.50 becomes 12.5, the same decimal, while 12345678901234567 has more
        // digits than the value text keeps and is written as read. The kept text still loses its
        // plus sign and extra leading zero: +00.30000000000000004 comes out as
        // 0.30000000000000004.
        EXPECT_EQ(TJSONSaver::ToText(store, true), c.written);
    }
}

TEST(TJSONSaverTest, WhatTheTreeHoldsIsWhatIsWritten) {
    TNodeStore s;
    // A leaf that received a child through Add Child: written as an array, its value left out.
    const TNodeId leaf = Add(s, kNoNode, "n", "5", jsNumber);
    Add(s, leaf, "c", "x", jsString);
    // Booleans in lower case whatever is stored; unquoted values as they stand.
    Add(s, kNoNode, "b", "False", jsBoolean);
    Add(s, kNoNode, "bad", "letters", jsNumber); // no number: kept as a string
    // Hidden nodes are written too.
    const TNodeId hidden = Add(s, kNoNode, "h", "1", jsNumber);
    s.SetVisible(hidden, false);
    // An edited number drops its original text; a converted type does not use it.
    const TNodeId edited = Add(s, kNoNode, "e", "1.23456789012346E16", jsNumber);
    s.SetOriginalNumber(edited, "12345678901234567");
    // The new value must win: if the original text outlived this call, the save would write
    // 12345678901234567 instead of 7.
    s.SetValue(edited, "7");
    const TNodeId converted = Add(s, kNoNode, "t", "1.23456789012346E16", jsString);
    s.SetOriginalNumber(converted, "12345678901234567");
    EXPECT_EQ(TJSONSaver::ToText(s, true),
              "{\n\r\"n\": [\"x\"\n\r],\"b\":false,\"bad\":\"letters\",\"h\":1,\"e\":7,"
              "\"t\":\"1.23456789012346E16\"\n\r}");

    // After sorting, the members come out in the sorted order.
    TNodeStore sorted;
    Load(sorted, R"({"b":2,"a":1,"c":3})");
    // The comparison is three-way (negative, zero or positive) and looks the names up by node id
    // in the store that is being sorted.
    sorted.SortTree([&](TNodeId x, TNodeId y) { return sorted.Name(x).compare(sorted.Name(y)); });
    EXPECT_EQ(TJSONSaver::ToText(sorted, true), "{\n\r\"a\":1,\"b\":2,\"c\":3\n\r}");
}

TEST(TJSONSaverTest, AnsiAndUtf8Encodings) {
    TNodeStore s;
    // e acute, euro sign, A with macron (not in Windows-1252), a face (beyond U+FFFF).
    Add(s, kNoNode, "caf\xC3\xA9", "\xE2\x82\xAC \xC4\x80 \xF0\x9F\x98\x80", jsString);
    // The literal is split because a hex escape takes all hex digits that follow; joined, the 1
    // would become part of \x80.
    Add(s, kNoNode, "v",
        "\xC4\x80"
        "1",
        jsNumber); // no number: written as a string
    // A lone surrogate, kept by the JSON library in its 3-byte form.
    Add(s, kNoNode, "", "\xED\xA0\x80", jsString);
    // In Windows-1252 e acute is the byte E9 and the euro sign 80, so both stay single bytes. The
    // others have no byte there and are escaped. Characters beyond U+FFFF need a surrogate pair:
    // U+1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
    // give DE00.
    EXPECT_EQ(TJSONSaver::ToText(s, false),
              "{\n\r\"caf\xE9\":\"\x80 \\u0100 "
              "\\uD83D\\uDE00\",\"v\":\"\\u01001\",\"\":\"\\uD800\"\n\r}");
    // UTF-8 can hold all of these characters raw except the lone surrogate, which is not valid
    // UTF-8 and so is escaped here as well.
    EXPECT_EQ(TJSONSaver::ToText(s, true),
              "{\n\r\"caf\xC3\xA9\":\"\xE2\x82\xAC \xC4\x80 \xF0\x9F\x98\x80\",\"v\":\"\xC4\x80"
              "1\",\"\":\"\\uD800\"\n\r}");
}

// What a tree reads back as: every node's level, name, value and type in tree order.
std::vector<std::string> Dump(const TNodeStore& s) {
    std::vector<std::string> rows;
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        rows.push_back(std::to_string(s.Level(n)) + "|" + std::string(s.Name(n)) + "|" +
                       std::string(s.Value(n)) + "|" + std::to_string(s.NodeType(n)));
    }
    return rows;
}

TEST(TJSONSaverTest, SavedTextReadsBackToTheSameTree) {
    // The id is 2^53 + 1, the first integer a double cannot hold. Both members named "dup" must
    // come through as nodes of their own, in order.
    const std::string json = R"({"id":9007199254740993,"f":0.1,"big":1e300,"neg":-2.5e-7,
        "s":"tab\there \"quoted\" back\\slash \u00e9\u4e2d \ud83d\ude00 \u0007",
        "arr":[1,[2,[3,[]]],{"k":null,"t":true},{}],"deep":{"a":{"b":{"c":"d"}}},"e":"",
        "dup":1,"dup":2})";
    TNodeStore first;
    Load(first, json);
    const std::string utf8 = TJSONSaver::ToText(first, true);
    TNodeStore second;
    Load(second, utf8);
    EXPECT_EQ(Dump(second), Dump(first));
    EXPECT_EQ(TJSONSaver::ToText(second, true), utf8) << "the second save changes nothing";

    // ANSI reads back the same while everything is ASCII (or escaped).
    TNodeStore ascii;
    // The loader decodes these escapes into characters, and the ANSI save has to escape them again
    // because Windows-1252 has neither.
    Load(ascii, R"({"a":["x\u0100\ud83d\ude00",{"b":false}],"c":1.5})");
    TNodeStore back;
    Load(back, TJSONSaver::ToText(ascii, false));
    EXPECT_EQ(Dump(back), Dump(ascii));
}

// Trees that editing can make and a file cannot hold as they stand: each is written in a form
// the parser takes, which is what these expected texts pin down.
TEST(TJSONSaverTest, EveryWriterPathGivesTextThatParses) {
    struct TCase {
        const char* what;
        // A function rather than JSON text, because the loader would not produce these trees from
        // a file.
        std::function<void(TNodeStore&)> build;
        const char* written;
    };
    const TCase cases[] = {
        {"a renamed array element loses the name, an unnamed member keeps \"\"",
         [](TNodeStore& s) {
             const TNodeId list = Add(s, kNoNode, "l", "null", jsList);
             Add(s, list, "renamed", "1", jsNumber);
             Add(s, list, "x", "s", jsString);
             const TNodeId object = Add(s, kNoNode, "o", "null", jsObject);
             // The parent decides about the name part, not the name: in an object an empty name is
             // still written as "", while in the list above even "renamed" is dropped.
             Add(s, object, "", "added", jsString);
             Add(s, object, "", "null", jsList);
             Add(s, kNoNode, "", "2", jsNumber);
         },
         "{\n\r\"l\": [1,\"s\"\n\r],\"o\": {\"\":\"added\",\"\": [\n\r]\n\r},\"\":2\n\r}"},
        {"a scalar given children is an array of them, their names dropped",
         [](TNodeStore& s) {
             const TNodeId text = Add(s, kNoNode, "t", "v", jsString);
             Add(s, text, "c", "1", jsNumber);
             // The inner node keeps its own type, so its child is written as a member with a name
             // part although the node itself is an unnamed element.
             const TNodeId inner = Add(s, text, "d", "null", jsObject);
             Add(s, inner, "", "x", jsString);
         },
         "{\n\r\"t\": [1,{\"\":\"x\"\n\r}\n\r]\n\r}"},
        {"typed values no reader takes as they stand are strings",
         [](TNodeStore& s) {
             // Size counts as well as form: 1e99999 is well formed yet quoted, while 1E400 in the
             // next case stays bare.
             for (const char* text : {"12abc", " 1", "1e99999", "INF", "", "0x10", "1.", "-"}) {
                 Add(s, kNoNode, "n", text, jsNumber);
             }
             Add(s, kNoNode, "b", "yes", jsBoolean);
             Add(s, kNoNode, "z", "nil", jsNull);
             Add(s, kNoNode, "u", "what", jsBase);
         },
         "{\n\r\"n\":\"12abc\",\"n\":\" "
         "1\",\"n\":\"1e99999\",\"n\":\"INF\",\"n\":\"\",\"n\":\"0x10\","
         "\"n\":\"1.\",\"n\":\"-\",\"b\":\"yes\",\"z\":\"nil\",\"u\":\"what\"\n\r}"},
        {"typed values that are valid stay bare",
         [](TNodeStore& s) {
             // Typed values are written as they stand, not tidied: +1 and 007 stay, although the
             // same texts read from a file come out as 1 and 7. Strict JSON forbids both, but the
             // parser used here takes them, as the check below confirms.
             for (const char* text : {"-0", "+1", "007", "1E400", "2.5e-7"}) {
                 Add(s, kNoNode, "n", text, jsNumber);
             }
             Add(s, kNoNode, "b", "TRUE", jsBoolean);
             Add(s, kNoNode, "b", "False", jsBoolean);
             Add(s, kNoNode, "z", "null", jsNull);
             Add(s, kNoNode, "e", "ignored", jsList);
         },
         "{\n\r\"n\":-0,\"n\":+1,\"n\":007,\"n\":1E400,\"n\":2.5e-7,\"b\":true,\"b\":false,"
         "\"z\":null,\"e\": [\n\r]\n\r}"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TNodeStore s;
        c.build(s);
        // All the texts built here are ASCII, so one expected string serves both encodings.
        for (const bool utf8 : {true, false}) {
            const std::string text = TJSONSaver::ToText(s, utf8);
            EXPECT_EQ(text, c.written);
            EXPECT_TRUE(TJSON::ParseText(text)) << text;
        }
    }
}

// Numbers go through load, save and load again: the file holds the value text where that is the
// same decimal as the text read, the text read otherwise, and the second load gives what the
// first gave.
TEST(TJSONSaverTest, NumbersAreWrittenExactly) {
    // Pairs of the text read and the text expected in the file; an empty second text means that
    // only the numeric value is compared. The case of the exponent letter tells which form was
    // chosen: 1e308 becomes 1E308, the value text, while 5e-324 keeps its small e because the text
    // as read was kept.
    std::vector<std::pair<std::string, std::string>> table = {
        {"411006718108268039", "411006718108268039"},
        {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
        {"1e-5000", "1e-5000"},
        {"-0.0", "-0.0"},
        {"-0", "-0"},
        {"0", "0"},
        {"1.50", "1.5"},
        {"1e5", "100000"},
        {"1E+2", "100"},
        {"+7", "7"},
        {"007", "7"},
        {"-007.50", "-7.5"},
        {"+0012345678901234567", "12345678901234567"},
        {"-00.30000000000000004", "-0.30000000000000004"},
        {"5e-324", "5e-324"},
        {"4.9406564584124654e-324", "4.9406564584124654e-324"},
        {"2.2250738585072011e-308", "2.2250738585072011e-308"},
        {"1.7976931348623157e308", "1.7976931348623157e308"},
        {"1e308", "1E308"},
        {"1e400", "1E400"},
        {"-1.5e-400", "-1.5E-400"},
        {"123456789012345", "123456789012345"},
        {"1234567890123456", "1234567890123456"},
        {"0.00001", "1E-5"},
        {"0.0001", "0.0001"},
    };
    // Random 64-bit identifiers: every one of them must survive, whatever its digits.
    std::mt19937_64 random(9);
    for (int i = 0; i < 2000; ++i) {
        // Shifting by 0 to 15 bits varies the width from 64 down to 49 bits, so the identifiers
        // run from about 20 digits to 15 or fewer and fall on both sides of the point where the
        // value text loses digits.
        const std::uint64_t id = random() >> (i % 16);
        table.emplace_back(std::to_string(id), "");
        table.emplace_back("-" + std::to_string(id), "");
    }
    std::string json = "{";
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Each member is named after its table index, which keeps names unique and lets a failure
        // be traced to its row.
        json += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + table[i].first;
    }
    json += "}";
    TNodeStore first;
    Load(first, json);
    for (const bool utf8 : {true, false}) {
        const std::string text = TJSONSaver::ToText(first, utf8);
        TNodeStore second;
        Load(second, text);
        EXPECT_EQ(Dump(second), Dump(first));
        // Nodes and table rows are walked in step, which relies on load and save keeping the
        // members in order.
        TNodeId n = second.First();
        for (const auto& [read, written] : table) {
            // Stops before a missing node is asked for its value, should a member have been lost.
            ASSERT_NE(n, kNoNode);
            const std::string_view original = second.OriginalNumber(n);
            // An empty original means that the value text is exact. Otherwise the original is what
            // the file held, so this picks the text that was written in either case.
            const std::string got(original.empty() ? second.Value(n) : original);
            if (written.empty()) {
                // An identifier: its digits, or a value text of the very same integer (every
                // 64-bit integer is exact as a long double).
                EXPECT_EQ(std::strtold(got.c_str(), nullptr), std::strtold(read.c_str(), nullptr))
                    << read << " written as " << got;
            } else {
                EXPECT_EQ(got, written) << read;
            }
            n = second.NextSibling(n);
        }
        EXPECT_EQ(TJSONSaver::ToText(second, utf8), text) << "a second save changes nothing";
    }
}

// Strings that are not UTF-8 read as Windows-1252, and a save in either encoding reads back as
// the same text.
TEST(TJSONSaverTest, NonUtf8StringsReadBackInBothEncodings) {
    // Each string is judged by itself: "utf8" holds valid UTF-8 and stays e acute, while its
    // neighbours are read as Windows-1252, where 80 is the euro sign and 85 the ellipsis. The
    // bytes 81 and 8D have no character there and become U+0081 and U+008D.
    const std::string json = "{\"price\":\"5 \x80\",\"nbsp\":\"a\xA0"
                             "b\",\"dots\":\"\x85\x85\","
                             "\"caf\xE9\":\"\xE9t\xE9\",\"utf8\":\"\xC3\xA9\","
                             "\"mixed\":\"\xC3\x83\xC2\xA9\",\"ctl\":\"\x81\x8D\"}";
    TNodeStore first;
    Load(first, json);
    const std::vector<std::string> expected = {"0|price|5 \xE2\x82\xAC|2",
                                               "0|nbsp|a\xC2\xA0"
                                               "b|2",
                                               "0|dots|\xE2\x80\xA6\xE2\x80\xA6|2",
                                               "0|caf\xC3\xA9|\xC3\xA9t\xC3\xA9|2",
                                               "0|utf8|\xC3\xA9|2",
                                               "0|mixed|\xC3\x83\xC2\xA9|2",
                                               "0|ctl|\xC2\x81\xC2\x8D|2"};
    EXPECT_EQ(Dump(first), expected);
    for (const bool utf8 : {true, false}) {
        TNodeStore second;
        Load(second, TJSONSaver::ToText(first, utf8));
        EXPECT_EQ(Dump(second), expected) << (utf8 ? "UTF-8" : "ANSI");
    }
    // In ANSI "Ã©" would be the bytes C3 A9, which read as UTF-8: its characters are escaped.
    EXPECT_NE(TJSONSaver::ToText(first, false).find("\"mixed\":\"\\u00C3\\u00A9\""),
              std::string::npos);
}

TEST(TJSONSaverTest, DeepTreesAreWrittenWithoutRecursion) {
    const int depth = 9999;
    TNodeStore s;
    TNodeId n = kNoNode;
    for (int i = 0; i < depth; ++i) {
        // Each new list becomes the parent of the next, so n ends as the innermost one. Only the
        // first is a member of the root and needs a name.
        n = Add(s, n, i == 0 ? "a" : "", "null", jsList);
    }
    Add(s, n, "", "1", jsNumber);
    // The opening brackets follow each other without a break, while each closing one gets its own,
    // so the two halves are built differently.
    std::string expected = "{\n\r\"a\": " + std::string(depth, '[') + "1";
    for (int i = 0; i < depth; ++i) {
        expected += "\n\r]";
    }
    expected += "\n\r}";
    EXPECT_EQ(TJSONSaver::ToText(s, true), expected);
}

TEST_F(TJSONSaverFileTest, SavesThroughTheJobAndReplacesTheOldFileInPlace) {
    const std::string path = Path("out.json");
    Write(path, "old contents");
    // Mode 0640 differs from the 0644 a new file gets under the common umask of 022, so the check
    // below can tell kept permissions from default ones.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::vector<std::string> steps;
    // Records the calls in order. It holds only a reference, so the list must outlive each sink
    // the factory makes.
    struct TSink : TProgressSink {
        std::vector<std::string>& Log;
        explicit TSink(std::vector<std::string>& log) : Log(log) {}
        void Init(std::string_view caption) override { Log.push_back(std::string(caption)); }
        void Stop() override { Log.push_back("Stop"); }
    };
    TNodeStore store;
    TJSONLoader loader(kData + "/example.json");
    loader.BuildTree(&store);
    TProgressSink::SetFactory([&] { return std::make_unique<TSink>(steps); });
    {
        TJSONSaver saver(path);
        EXPECT_EQ(Read(path), "old contents") << "the old file stays until the new one is done";
        saver.SaveTree(&store, false);
        EXPECT_FALSE(saver.Utf8());
    }
    // The factory captured the local list by reference; left in place, it would give later tests
    // sinks that write to a destroyed vector.
    TProgressSink::SetFactory({});
    EXPECT_EQ(steps, (std::vector<std::string>{"Saving Treeview...", "Stop"}));
    EXPECT_EQ(Read(path), kExample);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask removes the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the new file keeps the old one's permissions";
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.json"}) << "no temporary left";

    // A new file, and a nil tree, which writes nothing and leaves nothing behind.
    {
        TJSONSaver saver(Path("new.json"));
        saver.SaveTree(&store, true);
    }
    EXPECT_EQ(Read(Path("new.json")), kExample);
    {
        TJSONSaver saver(Path("none.json"));
        saver.SaveTree(nullptr, true);
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"new.json", "out.json"}));
}

TEST_F(TJSONSaverFileTest, SetIdBitsDoNotPassToTheNewFile) {
    const std::string path = Path("tool.json");
    Write(path, "old");
    // 06755 is set-user-ID and set-group-ID (06000) on top of 0755, and only the 0755 may remain.
    ASSERT_EQ(chmod(path.c_str(), 06755), 0);
    TNodeStore store;
    Load(store, R"({"a":1})");
    {
        TJSONSaver saver(path);
        saver.SaveTree(&store, true);
    }
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask must include the set-id bits: with 0777 the test would pass even if they had been
    // carried over.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// In a folder where the user may not make files, a file the user may write is written in place.
TEST_F(TJSONSaverFileTest, AFileInALockedFolderIsWrittenInPlace) {
    const std::string path = Path("locked/f.json");
    fs::create_directory(Path("locked"));
    Write(path, "old");
    const uid_t nobody = 65534;
    if (getuid() == 0) {
        // Root may write anywhere; the save runs as an ordinary user in a child process.
        ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
        // mkdtemp creates the directory with mode 0700, which would keep the other user from
        // reaching the file at all.
        ASSERT_EQ(chmod(FDir.c_str(), 0755), 0);
    }
    // Without write permission on the folder no file can be created or renamed in it, so a
    // temporary beside the target is impossible. This has to come after the file itself was made.
    ASSERT_EQ(chmod(Path("locked").c_str(), 0555), 0);
    TNodeStore store;
    Load(store, R"({"a":1})");
    // Returns an exit status and lets no std::exception out, because in the child it would unwind
    // into a second copy of the test runner.
    const auto save = [&] {
        try {
            TJSONSaver saver(path);
            saver.SaveTree(&store, true);
            return 0;
        } catch (const std::exception& e) {
            // In the child this marks only the child's copy of the test state; the parent learns
            // of the failure from exit status 1.
            ADD_FAILURE() << e.what();
            return 1;
        }
    };
    if (getuid() == 0) {
        // The child must start its own workers, which a sanitizer allows only when the parent
        // had no threads of its own at the fork.
        TKeptPools::FreeIdle();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is changed first, since after setuid the process no longer has the right
            // to do it. _exit skips the exit handlers and stream buffers inherited from the
            // parent. Status 2 means that the change of user failed, not the save.
            _exit(setgid(nobody) == 0 && setuid(nobody) == 0 ? save() : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(save(), 0);
    }
    // An ordinary user could not delete the file in TearDown while the folder is read-only.
    chmod(Path("locked").c_str(), 0755);
    EXPECT_EQ(Read(path), "{\n\r\"a\":1\n\r}");
    EXPECT_EQ(fs::directory_iterator(Path("locked"))->path().filename(), "f.json");
}

TEST_F(TJSONSaverFileTest, ALinkedTargetReplacesTheFileTheLinkPointsTo) {
    Write(Path("real.json"), "old");
    // A relative link target is resolved from the folder of the link, not from the working
    // directory.
    ASSERT_EQ(symlink("real.json", Path("link.json").c_str()), 0);
    TNodeStore store;
    Load(store, R"({"a":1})");
    {
        TJSONSaver saver(Path("link.json"));
        saver.SaveTree(&store, true);
    }
    // Renaming a temporary onto the link's own path would replace the link with a plain file, so
    // the saver has to work on the path it points to.
    EXPECT_TRUE(fs::is_symlink(Path("link.json")));
    EXPECT_EQ(Read(Path("real.json")), "{\n\r\"a\":1\n\r}");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.json", "real.json"}));
}

TEST_F(TJSONSaverFileTest, AFileThatCannotBeCreatedIsReportedWithItsReason) {
    const std::string missing = Path("no-such-dir/out.json");
    try {
        // The error must come from the constructor, before any tree is handed over. FAIL returns
        // from the test instead of throwing, so the handler below does not catch it.
        TJSONSaver saver(missing);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + missing + "\". No such file or directory");
    }
    fs::create_directory(Path("dir.json"));
    try {
        TJSONSaver saver(Path("dir.json"));
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + Path("dir.json") + "\". Is a directory");
    }
    EXPECT_TRUE(fs::is_directory(Path("dir.json")));
    EXPECT_EQ(Entries(), std::vector<std::string>{"dir.json"});
}

TEST_F(TJSONSaverFileTest, AFailedRenameKeepsWhatIsInTheWayAndRemovesTheTemporary) {
    TNodeStore store;
    Load(store, R"({"a":1})");
    const std::string path = Path("out.json");
    {
        // Nothing is at the path yet, so construction succeeds and the obstacle is first met
        // inside SaveTree.
        TJSONSaver saver(path);
        // Something a file cannot replace appears at the target while the save is prepared.
        fs::create_directory(path);
        // A file inside shows that the directory was neither removed nor emptied to make room.
        Write(path + "/inside", "kept");
        try {
            saver.SaveTree(&store, true);
            FAIL() << "no error";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot create file \"" + path + "\". " + std::strerror(EISDIR));
        }
    }
    EXPECT_EQ(Read(path + "/inside"), "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.json"}) << "the temporary is removed";
}

// A full disk, played by a file size limit: writing beyond it fails with EFBIG.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // By default SIGXFSZ ends the process; when it is ignored, the write returns with EFBIG
        // instead.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        // Only the soft limit is lowered. The hard one stays, so a process without privileges can
        // raise the soft limit again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        // The limit goes back before the handler, so there is no moment when a large write could
        // raise the deadly signal.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int);
};

TEST_F(TJSONSaverFileTest, AWriteThatFailsKeepsTheOldFileAndReportsTheReason) {
    TNodeStore store;
    std::string big = "{\"a\":[";
    for (int i = 0; i < 300000; ++i) {
        // 29 bytes each, so about 8.7 MB in all, far beyond the 64 KiB limit set below.
        big += "\"some text to fill the file\",";
    }
    // The closing number takes the place after the last comma, which would otherwise leave the
    // array malformed.
    big += "1]}";
    Load(store, big);
    const std::string path = Path("out.json");
    Write(path, "old contents");
    {
        // Declared before the saver and so destroyed after it: the saver's own clean-up still runs
        // under the limit.
        TFileSizeLimit limit(rlim_t{64} * 1024);
        TJSONSaver saver(path);
        try {
            saver.SaveTree(&store, true);
            FAIL() << "no error";
        } catch (const EWriteError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write file \"" + path + "\". " + std::strerror(EFBIG));
        }
    }
    EXPECT_EQ(Read(path), "old contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.json"});
}

TEST(TJSONSaverTest, ADeviceIsWrittenDirectlyAndAFullOneReported) {
    struct stat info {};
    if (stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode)) {
        GTEST_SKIP() << "no /dev/full";
    }
    TNodeStore store;
    Load(store, R"({"a":1})");
    TJSONSaver saver("/dev/full");
    try {
        // The text is only 11 bytes and could sit in a buffer, so the error is seen here only if
        // they are sent to the device before SaveTree returns.
        saver.SaveTree(&store, true);
        FAIL() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write file \"/dev/full\". " + std::string(std::strerror(ENOSPC)));
    }
    // Asked again after the save, because a temporary renamed onto this path would have left a
    // regular file here.
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device is never replaced";
}

} // namespace
