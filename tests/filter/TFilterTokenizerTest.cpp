#include "filter/TFilterTokenizer.h"
#include "filter/TAsciiCase.h"
#include "filter/TFilterCondition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TTokens = std::vector<std::string>;

TEST(FilterTokenizer, SplitsAtControlCharactersAndBlanks) {
    EXPECT_EQ(TFilterTokenizer::Tokenize(""), TTokens{});
    EXPECT_EQ(TFilterTokenizer::Tokenize(" \t\r\n\x01\x1f "), TTokens{});
    EXPECT_EQ(TFilterTokenizer::Tokenize("  a=1\tb=2\r\n\x01 c "), (TTokens{"a=1", "b=2", "c"}));
    // Code 0 separates like the other control characters.
    EXPECT_EQ(TFilterTokenizer::Tokenize(std::string("a\0b", 3)), (TTokens{"a", "b"}));
    // Characters above code 127 belong to tokens.
    EXPECT_EQ(TFilterTokenizer::Tokenize("1.\xc5\xbe=\xc4\x85 \x7f"),
              (TTokens{"1.\xc5\xbe=\xc4\x85", "\x7f"}));
}

TEST(FilterTokenizer, QuotedTokensHoldBlanksAndDoubledQuotes) {
    const std::vector<std::pair<std::string, TTokens>> cases = {
        {"\"2.T=RED PEN\"", {"2.T=RED PEN"}},
        {"\"a\"\"b\" c", {"a\"b", "c"}},
        {"\"2.T=\"\"RED PEN\"\"\"", {"2.T=\"RED PEN\""}},
        {"\"\"", {""}},
        {"\"\"\"\"", {"\""}},
        {"\"unclosed to the end", {"unclosed to the end"}},
        {"\"", {""}},
        // After the closing quote the next token starts at once.
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"ab\"\"cd", {"ab\"cd"}},
        // Inside an unquoted token quotes stay as typed.
        {"2.T=\"RED", {"2.T=\"RED"}},
        {"a\"b\"c d", {"a\"b\"c", "d"}},
    };
    for (const auto& [text, tokens] : cases) {
        EXPECT_EQ(TFilterTokenizer::Tokenize(text), tokens) << text;
    }
}

TEST(FilterTokenizer, ThousandsOfTokensAndLongQuotesStayLinear) {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "1.A=B ";
    }
    EXPECT_EQ(TFilterTokenizer::Tokenize(text).size(), 100000u);
    // An opening quote, then pairs: one unclosed token of single quotes.
    const TTokens tokens = TFilterTokenizer::Tokenize(std::string(200001, '"'));
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 100000u);
    EXPECT_EQ(tokens[0].find_first_not_of('"'), std::string::npos);
}

TEST(AsciiCase, FoldsOnlyAToZ) {
    EXPECT_EQ(TAsciiCase::Upper("azAZ09_{}`@ \xc4\x85\xc3\xa9"), "AZAZ09_{}`@ \xc4\x85\xc3\xa9");
}

TEST(FilterCondition, PartOnlyTellsQuotedFromContained) {
    struct TPart {
        std::string In;
        bool Contains;
        std::string Out;
    };
    const std::vector<TPart> cases = {
        {"RED", true, "RED"},          {"", true, ""},          {"\"RED\"", false, "RED"},
        {"\"A\"\"B\"", false, "A\"B"}, {"\"\"", false, "\"\""}, // nothing inside: stays as typed
        {"\"", false, "\""},                                    // one quote both begins and ends it
        {"\"\"\"\"", false, "\""},                              // a doubled quote inside
        {"\"A\"B\"", false, "A"}, // the inner text ends at the first lone quote
        {"\"RED", true, "\"RED"}, // not closed: contained, quote included
        {"RED\"", true, "RED\""},
    };
    for (const TPart& c : cases) {
        std::string part = c.In;
        EXPECT_EQ(TFilterCondition::PartOnly(part), c.Contains) << c.In;
        EXPECT_EQ(part, c.Out) << c.In;
    }
}

TEST(FilterCondition, BothPartsMustMatchByTheirOwnRule) {
    const TFilterCondition contained("TITLE=PEN");
    EXPECT_TRUE(contained.Matches("TITLE", "RED PEN"));
    EXPECT_TRUE(contained.Matches("SUBTITLE", "PENCIL"));
    EXPECT_FALSE(contained.Matches("NAME", "PEN"));

    const TFilterCondition exact("\"ID\"=\"1\"");
    EXPECT_TRUE(exact.Matches("ID", "1"));
    EXPECT_FALSE(exact.Matches("ID", "12"));
    EXPECT_FALSE(exact.Matches("IDS", "1"));

    // The value may itself hold "=" and "."; only the first "=" splits.
    const TFilterCondition split("URL=A=B.C");
    EXPECT_TRUE(split.Matches("URL", "X A=B.C"));

    for (const char* never : {"TITLE=", "=PEN", "=", "TITLE"}) {
        const TFilterCondition c(never);
        EXPECT_FALSE(c.Matches("TITLE", "PEN")) << never;
        EXPECT_FALSE(c.Matches("", "")) << never;
    }
    EXPECT_TRUE(TFilterCondition("\"\"=X").Matches("\"\"", "X"));
    EXPECT_FALSE(TFilterCondition("\"\"=X").Matches("", "X"));
}

} // namespace
