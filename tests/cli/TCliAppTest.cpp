/*
 * Runs the command-line program in-process: a helper hands arguments and an input string to
 * `TCliApp::Run` and returns the status with whatever was written to the two output streams. The
 * tests compare those texts byte for byte, so spacing, escapes and line ends are all pinned.
 * Samples are read from the test data directory, and successful saves go to a temporary directory
 * made for one test.
 */
#include "cli/TCliApp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kData = HALVOREN_TEST_DATA;

struct TResult {
    int Status;
    std::string Out;
    std::string Err;
};

TResult Cli(const std::vector<std::string>& args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    TCliApp app(in, out, err);
    const int status = app.Run(args);
    return {status, out.str(), err.str()};
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Columns are depth, type code, name, value and number of children, split by tabs. The array `a`
// has five children, which follow at depth 1 with empty names. Containers show the value `null`,
// so only the type code tells the empty object (6) from a real null (4).
const char* const kAbTree = "0\t5\ta\tnull\t5\n"
                            "1\t1\t\t1\t0\n"
                            "1\t2\t\tx\t0\n"
                            "1\t3\t\tTrue\t0\n"
                            "1\t4\t\tnull\t0\n"
                            "1\t6\t\tnull\t0\n"
                            "0\t6\tb\tnull\t0\n";

TEST(TCliAppTest, TreeFromAFileAndFromStandardInput) {
    const TResult file = Cli({"tree", kData + "/ab.json"});
    EXPECT_EQ(file.Status, TCliApp::kOk);
    EXPECT_EQ(file.Out, kAbTree);
    EXPECT_EQ(file.Err, "");

    const TResult piped = Cli({"tree", "-"}, Read(kData + "/ab.json"));
    EXPECT_EQ(piped.Status, TCliApp::kOk);
    EXPECT_EQ(piped.Out, kAbTree);
}

TEST(TCliAppTest, TreeKeepsEveryNodeOnOneLine) {
    const TResult r = Cli({"tree", kData + "/escapes.json"});
    EXPECT_EQ(r.Status, TCliApp::kOk);
    // A tab or line break in a name or value is written as a backslash escape, since a raw one
    // would split the column or the line. The number is rounded to 15 significant digits here,
    // while saving the same file keeps 12345678901234567.
    EXPECT_EQ(r.Out, "0\t2\tt\\tab\tline\\nbreak\\r\\\\ \\u0001\t0\n"
                     "0\t1\tn\t1.23456789012346E16\t0\n"
                     "0\t2\tcaf\xC3\xA9\t\xE2\x82\xAC\t0\n");
}

TEST(TCliAppTest, Stats) {
    const TResult r = Cli({"stats", kData + "/ab.json"});
    EXPECT_EQ(r.Status, TCliApp::kOk);
    // Only the top-level nodes `a` and `b` count as visible; the five elements of `a` add to the
    // total alone.
    EXPECT_EQ(r.Out, "Total: 7\nTotal Visible: 2\n");
    EXPECT_EQ(Cli({"stats", "-"}, "{}").Out, "Total: 0\nTotal Visible: 0\n");
}

TEST(TCliAppTest, FailedLoadsSayWhy) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Input;
        std::string Err; // after the first line, "Invalid JSON Format"
    };
    const std::string missing = kData + "/no-such-file.json";
    const TCase cases[] = {
        {{"tree", kData + "/array.json"}, "", "expected an object at the top level\n"},
        {{"stats", missing},
         "",
         "Cannot open file \"" + missing + "\". No such file or directory\n"},
        {{"stats", kData}, "", "Cannot open file \"" + kData + "\". Is a directory\n"},
        {{"stats", ""}, "", ""},
        {{"tree", "-"}, "not json", "expected a value at line 1, column 1, byte 0\n"},
        {{"tree", "-"}, "{\n\"a\": [1 2}", "expected ',' or ']' at line 2, column 10, byte 11\n"},
        {{"stats", "-"}, "", "the text is empty\n"},
        {{"stats", "/dev/null"}, "", "Cannot open file \"/dev/null\". Not a regular file\n"},
        {{"save", kData + "/array.json", "unused.json"},
         "",
         "expected an object at the top level\n"},
        // Standard input beyond the tool's limit is refused before it is parsed.
        {{"--max-input=4", "stats", "-"},
         "{ }  ",
         "standard input is larger than 4 bytes (see --max-input)\n"},
        {{"--max-input=1K", "stats", "-"},
         std::string(1025, ' '),
         "standard input is larger than 1024 bytes (see --max-input)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        const TResult r = Cli(c.Args, c.Input);
        EXPECT_EQ(r.Status, TCliApp::kFailed);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "Invalid JSON Format\n" + c.Err);
    }
    // The failed save in the table names this file relative to the working directory; a load error
    // must stop the command before the output is created.
    EXPECT_FALSE(std::filesystem::exists("unused.json"));
    // The limit is inclusive: this text is 5 bytes long, refused above with a limit of 4 and
    // accepted here with 5. A limit that is not a number is a usage error, not a failed load.
    EXPECT_EQ(Cli({"--max-input=5", "stats", "-"}, "{ }  ").Status, TCliApp::kOk);
    EXPECT_EQ(Cli({"--max-input=x", "stats", "-"}, "{}").Status, TCliApp::kUsage);
}

class TCliSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // `mkdtemp` writes the chosen name over the X's, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/halvoren-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        FDir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }
    std::string FDir;
};

TEST_F(TCliSaveTest, SavesInUtf8UnlessAnsiIsAsked) {
    const std::string in = kData + "/escapes.json";
    const std::string utf8 = "{\n\r\"t\\tab\":\"line\\nbreak\\r\\\\ \\u0001\","
                             "\"n\":12345678901234567,\"caf\xC3\xA9\":\"\xE2\x82\xAC\"\n\r}";
    // In the ANSI form é is the single byte E9 and € the byte 80, where UTF-8 takes two and three
    // bytes.
    const std::string ansi = "{\n\r\"t\\tab\":\"line\\nbreak\\r\\\\ \\u0001\","
                             "\"n\":12345678901234567,\"caf\xE9\":\"\x80\"\n\r}";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"save", in, FDir + "/a.json"}, utf8},
        {{"save", in, FDir + "/b.json", "--utf8"}, utf8},
        {{"save", in, FDir + "/c.json", "--ansi"}, ansi},
    };
    for (const auto& [args, expected] : cases) {
        const TResult r = Cli(args);
        EXPECT_EQ(r.Status, TCliApp::kOk) << r.Err;
        EXPECT_EQ(Read(args[2]), expected);
    }
    const TResult piped = Cli({"save", "-", FDir + "/d.json"}, R"({"x":[]})");
    EXPECT_EQ(piped.Status, TCliApp::kOk);
    // An empty array still gets a line break between its brackets, and a container has a space
    // after the colon where the plain values above have none.
    EXPECT_EQ(Read(FDir + "/d.json"), "{\n\r\"x\": [\n\r]\n\r}");
}

TEST_F(TCliSaveTest, ASaveThatFailsSaysWhy) {
    const std::string out = FDir + "/missing/out.json";
    const TResult r = Cli({"save", kData + "/ab.json", out});
    EXPECT_EQ(r.Status, TCliApp::kFailed);
    // The input loaded, so the message stands alone, without the `Invalid JSON Format` line that
    // failed loads begin with.
    EXPECT_EQ(r.Err, "Cannot create file \"" + out + "\". No such file or directory\n");
}

TEST(TCliAppTest, UsageHelpAndVersion) {
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"tree"},
        {"stats", "a", "b"},
        {"save", "in"},
        {"save", "in", "out", "--latin1"},
        {"save", "in", "out", "--utf8", "x"},
        {"list", "a"},
        {"--help", "x"},
    };
    for (const auto& args : wrong) {
        const TResult r = Cli(args);
        EXPECT_EQ(r.Status, TCliApp::kUsage);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, TCliApp::Usage());
    }
    const TResult help = Cli({"--help"});
    EXPECT_EQ(help.Status, TCliApp::kOk);
    EXPECT_EQ(help.Out, TCliApp::Usage());
    EXPECT_NE(help.Out.find("save IN OUT [--utf8|--ansi]"), std::string::npos);
    const TResult version = Cli({"--version"});
    EXPECT_EQ(version.Status, TCliApp::kOk);
    // `rfind` from position 0 is a starts-with test, so the version number itself is not pinned.
    EXPECT_EQ(version.Out.rfind("halvoren-json-cli ", 0), 0u);
}

} // namespace
