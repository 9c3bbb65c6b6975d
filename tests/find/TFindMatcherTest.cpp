/*
 * Checks how a matcher built from find options decides whether a text holds what is sought, either
 * as a plain substring or as a regular expression. Each match test turns options into a matcher,
 * makes a scratch object from that matcher and hands the scratch to Matches. Valid tells whether
 * the pattern could be used at all; a matcher that is not valid still takes calls and answers
 * false. The last test calls the case folding directly.
 */
#include "find/TFindMatcher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TFindOptions Options(std::string text, bool caseSensitive, bool regex) {
    TFindOptions o;
    o.Text = std::move(text);
    o.CaseSensitive = caseSensitive;
    o.Regex = regex;
    return o;
}

TEST(TFindMatcherTest, MatchRules) {
    const struct {
        const char* what;
        const char* sought;
        bool caseSensitive;
        bool regex;
        const char* text;
        bool matches;
    } cases[] = {
        {"substring anywhere", "pen", false, false, "Red pen, blue", true},
        {"letters of any case", "RED", false, false, "red pen", true},
        {"case switch: exact letters", "RED", true, false, "red pen", false},
        {"case switch: same letters", "Red", true, false, "Red pen", true},
        {"non-ASCII folded", "ŽĄSIS", false, false, "žąsis", true},
        {"Cyrillic folded", "МОСКВА", false, false, "москва", true},
        {"non-ASCII with the case switch", "ŽĄSIS", true, false, "žąsis", false},
        {"not there", "cup", false, false, "Red pen", false},
        {"longer than the text", "pens", false, false, "pen", false},
        {"regex characters as text", "a.c", false, false, "abc", false},
        {"regex characters as text, there", "a.c", false, false, "xa.cx", true},
        {"empty text matches nothing", "", false, false, "anything", false},
        {"regex anywhere", "p.n", false, true, "Red pen", true},
        {"regex anchored", "^pen$", false, true, "Red pen", false},
        {"regex caseless", "^red", false, true, "Red pen", true},
        {"regex with the case switch", "^red", true, true, "Red pen", false},
        {"regex over UTF-8", "^ž.s", false, true, "Žąsis", true},
        {"regex on an empty value", "^$", false, true, "", true},
        {"regex digits", "^\\d{3}-\\d{4}$", false, true, "555-1234", true},
        {"invalid UTF-8 in the text does not stop a match", "ok", false, true, "\xff ok", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TFindMatcher matcher(Options(c.sought, c.caseSensitive, c.regex));
        // An empty sought text passes here too: it is valid and simply matches nothing. A failed
        // ASSERT leaves the whole test, so the rows after it do not run.
        ASSERT_TRUE(matcher.Valid()) << matcher.Error();
        TFindMatcher::TScratch scratch(matcher);
        EXPECT_EQ(matcher.Matches(c.text, scratch), c.matches);
    }
}

TEST(TFindMatcherTest, BadRegexSaysWhyAndMatchesNothing) {
    for (const char* pattern : {"(ab", "[a-", "a{2,1}", "*x"}) {
        SCOPED_TRACE(pattern);
        const TFindMatcher matcher(Options(pattern, false, true));
        EXPECT_FALSE(matcher.Valid());
        EXPECT_FALSE(matcher.Searches());
        // Only this phrase is required, so the rest of the message may change freely.
        EXPECT_NE(matcher.Error().find("at offset"), std::string::npos) << matcher.Error();
        TFindMatcher::TScratch scratch(matcher);
        // The pattern serves as its own text, so falling back to a plain substring search would
        // match and fail here.
        EXPECT_FALSE(matcher.Matches(pattern, scratch));
    }
    // The same text as a plain substring is fine.
    EXPECT_TRUE(TFindMatcher(Options("(ab", false, false)).Valid());
}

TEST(TFindMatcherTest, RunawayPatternGivesUpInsteadOfHanging) {
    // The final "b" keeps "$" from matching, and 40 letters can be split into groups in 2^39 ways,
    // too many for backtracking to try. Giving up counts as no match.
    const TFindMatcher matcher(Options("^(a+)+$", false, true));
    ASSERT_TRUE(matcher.Valid());
    TFindMatcher::TScratch scratch(matcher);
    EXPECT_FALSE(matcher.Matches(std::string(40, 'a') + "b", scratch));
}

TEST(TFindMatcherTest, FoldKeepsLengthAndOddBytes) {
    std::string out;
    FoldText("AbČ\xff\xc3", out);
    // "Č" and "č" both take two bytes in UTF-8. The stray 0xff and the lead byte 0xc3 with nothing
    // after it are copied unchanged, so six bytes give six bytes.
    EXPECT_EQ(out, "abč\xff\xc3");
}

} // namespace
