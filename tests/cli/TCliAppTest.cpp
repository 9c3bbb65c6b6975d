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
    EXPECT_EQ(r.Out, "0\t2\tt\\tab\tline\\nbreak\\r\\\\ \\u0001\t0\n"
                     "0\t1\tn\t1.23456789012346E16\t0\n"
                     "0\t2\tcaf\xC3\xA9\t\xE2\x82\xAC\t0\n");
}

TEST(TCliAppTest, Stats) {
    const TResult r = Cli({"stats", kData + "/ab.json"});
    EXPECT_EQ(r.Status, TCliApp::kOk);
    EXPECT_EQ(r.Out, "Total: 7\nTotal Visible: 2\n");
    EXPECT_EQ(Cli({"stats", "-"}, "{}").Out, "Total: 0\nTotal Visible: 0\n");
}

TEST(TCliAppTest, FailedLoads) {
    const std::vector<std::vector<std::string>> cases = {
        {"tree", kData + "/array.json"},
        {"stats", kData + "/no-such-file.json"},
        {"stats", kData},
        {"stats", ""},
        {"tree", "-"},
        {"save", kData + "/array.json", "unused.json"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1]);
        const TResult r = Cli(args, "not json");
        EXPECT_EQ(r.Status, TCliApp::kFailed);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "Invalid JSON Format\n");
    }
    EXPECT_FALSE(std::filesystem::exists("unused.json"));
}

class TCliSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    EXPECT_EQ(Read(FDir + "/d.json"), "{\n\r\"x\": [\n\r]\n\r}");
}

TEST_F(TCliSaveTest, ASaveThatFailsSaysWhy) {
    const std::string out = FDir + "/missing/out.json";
    const TResult r = Cli({"save", kData + "/ab.json", out});
    EXPECT_EQ(r.Status, TCliApp::kFailed);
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
    EXPECT_EQ(version.Out.rfind("halvoren-json-cli ", 0), 0u);
}

} // namespace
