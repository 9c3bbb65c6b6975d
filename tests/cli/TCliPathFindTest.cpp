/*
 * Runs the path and find commands through `TCliApp::Run` on one small document given as standard
 * input. Both print locations in the same dotted form, so the paths listed in full by the first
 * test are the ones the searches draw from.
 */
#include "cli/TCliApp.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct TResult {
    int Status;
    std::string Out;
    std::string Err;
};

TResult Cli(const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    TCliApp app(in, out, err);
    const int status = app.Run(args);
    return {status, out.str(), err.str()};
}

// The id is above the signed 64-bit maximum of 9223372036854775807, so it shows whether large
// numbers keep their digits. The literals are raw, so `\t` in the title reaches the parser as a
// JSON escape.
constexpr const char* kShop = R"({"name":"Pen shop","items":[{"id":12345678901234567890,)"
                              R"("title":"Red\tpen"},{"odd name":true,"n":null}],"e":{}})";

TEST(TCliPathFindTest, PathGivesEveryNodeWithItsValueAsJson) {
    const TResult r = Cli({"path", "-"}, kShop);
    EXPECT_EQ(r.Status, TCliApp::kOk);
    // Containers print as a bare `[]` or `{}` even when filled; their contents follow on lines of
    // their own. A name with a space is quoted in the path.
    EXPECT_EQ(r.Out, ".name\t\"Pen shop\"\n"
                     ".items\t[]\n"
                     ".items[0]\t{}\n"
                     ".items[0].id\t12345678901234567890\n"
                     ".items[0].title\t\"Red\\tpen\"\n"
                     ".items[1]\t{}\n"
                     ".items[1].\"odd name\"\ttrue\n"
                     ".items[1].n\tnull\n"
                     ".e\t{}\n");
    EXPECT_EQ(r.Err, "");
}

TEST(TCliPathFindTest, FindByTheProgramsRules) {
    // Names are searched as well as values: `odd` occurs only in a key. `\s` matches the title's
    // tab, so the pattern runs on the decoded value. Finding nothing still gives status ok, with
    // empty output.
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"find", "-", "PEN"}, ".name\n.items[0].title\n"},
        {{"find", "-", "PEN", "--case"}, ""},
        {{"find", "-", "^red\\s", "--regex"}, ".items[0].title\n"},
        {{"find", "-", "^red\\s", "--case", "--regex"}, ""},
        {{"find", "-", "odd"}, ".items[1].\"odd name\"\n"},
        {{"find", "-", "1234"}, ".items[0].id\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[2] + (c.args.size() > 3 ? " " + c.args[3] : ""));
        const TResult r = Cli(c.args, kShop);
        EXPECT_EQ(r.Status, TCliApp::kOk);
        EXPECT_EQ(r.Out, c.out);
    }
}

TEST(TCliPathFindTest, Failures) {
    // An unclosed group counts as a usage error, as do repeated and unknown options; input that
    // does not load gives `kFailed` instead.
    const TResult bad = Cli({"find", "-", "(x", "--regex"}, kShop);
    EXPECT_EQ(bad.Status, TCliApp::kUsage);
    EXPECT_EQ(bad.Out, "");
    EXPECT_EQ(bad.Err.rfind("Invalid regular expression: ", 0), 0u) << bad.Err;
    EXPECT_EQ(Cli({"find", "-", "x", "--regex", "--regex"}, kShop).Status, TCliApp::kUsage);
    EXPECT_EQ(Cli({"find", "-", "x", "--fast"}, kShop).Status, TCliApp::kUsage);
    EXPECT_EQ(Cli({"find", "-"}, kShop).Status, TCliApp::kUsage);
    EXPECT_EQ(Cli({"path"}, kShop).Status, TCliApp::kUsage);
    const TResult invalid = Cli({"path", "-"}, "[1]");
    EXPECT_EQ(invalid.Status, TCliApp::kFailed);
    EXPECT_EQ(invalid.Err, "Invalid JSON Format\nexpected an object at the top level\n");
    EXPECT_EQ(Cli({"find", "-", "x"}, "nope").Status, TCliApp::kFailed);
}

} // namespace
