/*
 * Checks the filter and field-list commands on JSON fed through string streams, with `-` as the
 * path so that the input stream is read. The filter's expected output is not spelled out: the tree
 * command prints the whole document first, and each case lists which of those lines must remain.
 * The two commands therefore have to agree in format to the byte.
 */
#include "cli/TCliFilter.h"
#include "cli/TCliFields.h"
#include "cli/TTreeCommand.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kShop = R"({
  "name": "Shop",
  "items": [
    {"id": 1, "title": "Red pen", "tags": {"color": "red"}},
    {"id": 12, "title": "Blue pen", "tags": {"color": "blue"}},
    {"id": 2, "title": "Red cup", "tags": {"color": "red"}}
  ]
})";

struct TResult {
    int Code;
    std::string Out;
    std::string Err;
};

TResult Filter(const std::string& json, const std::string& expression) {
    std::istringstream in(json);
    std::ostringstream out;
    std::ostringstream err;
    const int code = TCliFilter::Run("-", expression, in, out, err);
    return {code, out.str(), err.str()};
}

TResult Fields(const std::string& json) {
    std::istringstream in(json);
    std::ostringstream out;
    std::ostringstream err;
    const int code = TCliFields::Run("-", in, out, err);
    return {code, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The `tree` lines of the whole document, numbered in tree order.
std::vector<std::string> TreeLines(const std::string& json) {
    std::istringstream in(json);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(TTreeCommand::Run("-", in, out, err), 0);
    return Lines(out.str());
}

// `at` throws on a wrong index, and the newline that `Lines` took off is put back so the result
// compares with raw output.
std::string Pick(const std::vector<std::string>& lines, const std::vector<int>& which) {
    std::string text;
    for (const int i : which) {
        text += lines.at(static_cast<std::size_t>(i)) + "\n";
    }
    return text;
}

TEST(CliFilter, PrintsTheNodesOnViewInTheTreeFormat) {
    // Tree order: 0 name, 1 items, 2 A, 3 id, 4 title, 5 tags, 6 color, 7 B ... 11, 12 C ... 16.
    const std::vector<std::string> all = TreeLines(kShop);
    ASSERT_EQ(all.size(), 17u);
    struct TCase {
        const char* Expression;
        std::vector<int> Lines;
    };
    // The number before the dot is the depth: `title` and `id` lie at depth 2, `color` at 3. `red`
    // matches `Red pen` and `Red cup` whatever the case, while the quoted `"1"` takes id 1 but not
    // 12. No single item has both cup and blue, so the third case drops the whole items array and
    // leaves only `name`.
    const std::vector<TCase> cases = {
        {"2.title=red", {0, 1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16}},
        {"2.id=\"1\"", {0, 1, 2, 3, 4, 5, 6}},
        {"2.title=cup 3.color=blue", {0}},
        {"title=pen", {0}},
        {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"\"", {0}},
    };
    for (const TCase& c : cases) {
        const TResult r = Filter(kShop, c.Expression);
        EXPECT_EQ(r.Code, 0) << c.Expression;
        EXPECT_EQ(r.Out, Pick(all, c.Lines)) << c.Expression;
        EXPECT_EQ(r.Err, "") << c.Expression;
    }
}

TEST(CliFilter, ALoadThatFailsSaysSo) {
    const TResult r = Filter("[1, 2]", "0.a=1");
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "Invalid JSON Format\nexpected an object at the top level\n");
    EXPECT_EQ(Fields("not json").Err,
              "Invalid JSON Format\nexpected a value at line 1, column 1, byte 0\n");
}

TEST(CliFields, KeysInByteOrderOnePerLine) {
    // `B` and `x` have children and are left out. The three elements of `x` have empty names at
    // depth 2, so they share the one line `2.`.
    const TResult r = Fields(R"({"b": 1, "B": {"x": [1, 2, {}], "a\nb": "v"}, "10": []})");
    EXPECT_EQ(r.Code, 0);
    // 0.10 is the empty array (a node without children); \n is escaped as in `tree`.
    EXPECT_EQ(r.Out, "0.10\n0.b\n1.a\\nb\n2.\n");
    EXPECT_EQ(Fields("{}").Out, "");
}

} // namespace
