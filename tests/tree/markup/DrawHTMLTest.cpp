/*
 * Checks DrawHTML, which draws marked-up text one character at a time, and the helpers around it.
 * Each test runs markup against a TFakeSurface, which records every drawn piece with its position,
 * font, colour and brush, and then compares that record and the returned x with the expected ones.
 * Character width equals the font size on this surface, so positions can be worked out by hand.
 * Style tags set or clear a bit, while size, family, font colour and brush colour each have one
 * saved value that their closing tag restores.
 */
#include "tree/markup/DrawHTML.h"

#include "TFakeSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Entry font: size 10, so each character is 10 wide and a line 16 high; text starts at Top + 1.
constexpr TDrawRect kWide{0, 0, 1000, 100};
// No test assigns this colour to the surface, so it has to equal the one a new TFakeSurface starts
// with.
constexpr TColor kEntryColor = RGBColor(1, 2, 3);

// The defaulted comparison lets whole vectors of positions be compared in one check, and the
// stream operator below lets a failed check print readable positions.
struct TPos {
    int X;
    int Y;
    std::string Text;
    bool operator==(const TPos&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TPos& p) {
    return os << "(" << p.X << "," << p.Y << ",'" << p.Text << "')";
}

std::vector<TPos> Positions(const TFakeSurface& s) {
    std::vector<TPos> out;
    for (const auto& d : s.Drawn) {
        out.push_back({d.X, d.Y, d.Text});
    }
    return out;
}

// Collects one property of every drawn piece, in drawing order. The call inside decltype is not
// evaluated, so an empty Drawn list is fine. The field function has to return a value and not a
// reference, as a vector cannot hold references.
template <typename F> auto Each(const TFakeSurface& s, F field) {
    std::vector<decltype(field(s.Drawn.front()))> out;
    for (const auto& d : s.Drawn) {
        out.push_back(field(d));
    }
    return out;
}

std::vector<TFontStyles> Styles(const TFakeSurface& s) {
    return Each(s, [](const TFakeSurface::TDrawn& d) { return d.Style; });
}
std::vector<int> Sizes(const TFakeSurface& s) {
    return Each(s, [](const TFakeSurface::TDrawn& d) { return d.Size; });
}
std::vector<std::string> Families(const TFakeSurface& s) {
    return Each(s, [](const TFakeSurface::TDrawn& d) { return d.Family; });
}
std::vector<TColor> Colors(const TFakeSurface& s) {
    return Each(s, [](const TFakeSurface::TDrawn& d) { return d.Color; });
}

} // namespace

TEST(DrawHTML, EmptyTextDrawsNothingAndReturnsLeft) {
    TFakeSurface s;
    EXPECT_EQ(DrawHTML({7, 3, 100, 50}, s, ""), 7);
    EXPECT_TRUE(s.Drawn.empty());
}

TEST(DrawHTML, DrawsEachCharacterWithAClearBrushAndReturnsTheEndOfTheText) {
    TFakeSurface s;
    // Four characters of width 10 starting at Left 5 end at 45, which is both the result and the
    // final pen position.
    EXPECT_EQ(DrawHTML({5, 2, 100, 50}, s, "ab c"), 45);
    EXPECT_EQ(Positions(s),
              (std::vector<TPos>{{5, 3, "a"}, {15, 3, "b"}, {25, 3, " "}, {35, 3, "c"}}));
    for (const auto& d : s.Drawn) {
        EXPECT_EQ(d.BrushStyle, TBrushStyle::Clear);
    }
    EXPECT_EQ(s.PenX, 45);
    EXPECT_EQ(s.PenY, 3);
    EXPECT_EQ(s.WidthQueries, 4) << "one width query per visible character";
}

TEST(DrawHTML, MultiByteCharactersAreSingleCharacters) {
    TFakeSurface s;
    // Each of these characters takes two bytes in UTF-8; counting bytes would give 40 instead of
    // 20.
    EXPECT_EQ(DrawHTML(kWide, s, "\xC4\x85\xC5\xBE"), 20); // ą ž
    EXPECT_EQ(Positions(s), (std::vector<TPos>{{0, 1, "\xC4\x85"}, {10, 1, "\xC5\xBE"}}));
}

TEST(DrawHTML, ControlCharactersTakeNoRoom) {
    TFakeSurface s;
    // A carriage return and line feed in the text do not start a new line; only the BR tag and
    // wrapping do.
    EXPECT_EQ(DrawHTML(kWide, s, "a\tb\r\nc"), 30);
    EXPECT_EQ(Positions(s), (std::vector<TPos>{{0, 1, "a"}, {10, 1, "b"}, {20, 1, "c"}}));
}

TEST(DrawHTML, StyleTagsSetAndClearBitsWithoutCounting) {
    const TFontStyles B = fsBold, I = fsItalic, U = fsUnderline, S = fsStrikeOut;
    struct TCase {
        TFontStyles Entry;
        const char* Text;
        std::string Drawn;
        std::vector<TFontStyles> Styles;
    };
    // One closing tag undoes any number of opening ones, and it also clears a style the surface
    // had on entry. A tag with a blank or a value in it, such as "< B>" or "<B=1>", has no effect
    // but is still left out of the drawn text.
    const TCase cases[] = {
        {0, "a<B>b</B>c", "abc", {0, B, 0}},
        {0, "<b>a</b>b", "ab", {B, 0}},
        {0, "<B><B>a</B>b", "ab", {B, 0}},
        {0, "<B><I>a</B>b</I>c", "abc", {B | I, I, 0}},
        {0, "<u>a<s>b</u>c</s>d", "abcd", {U, U | S, S, 0}},
        {B, "a</B>b<B>c", "abc", {B, 0, B}},
        {B | I, "a</i>b", "ab", {B | I, B}},
        {0, "< B>a<B >b<B=1>c</ B>d", "abcd", {0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        TFakeSurface s;
        s.Style = c.Entry;
        DrawHTML(kWide, s, c.Text);
        EXPECT_EQ(s.DrawnText(), c.Drawn) << c.Text;
        EXPECT_EQ(Styles(s), c.Styles) << c.Text;
    }
}

TEST(DrawHTML, LineBreakReturnsToLeftOneEntryLineLower) {
    TFakeSurface s;
    // Each break adds the entry line height of 16, so y goes 1, 17, 33. The closing form "</br>"
    // is ignored, which is why "d" follows "c" on the same line.
    EXPECT_EQ(DrawHTML({5, 0, 100, 100}, s, "a<BR>b<br>c</br>d"), 25);
    EXPECT_EQ(Positions(s),
              (std::vector<TPos>{{5, 1, "a"}, {5, 17, "b"}, {5, 33, "c"}, {15, 33, "d"}}));
}

TEST(DrawHTML, FontSizeUsesOneSavedSlotAndKeepsTheEntryLineHeight) {
    TFakeSurface s;
    // The second opening tag overwrites the saved 10 with 20, so both closing tags restore 20 and
    // the entry size is lost. The widths 20, 30, 20 and 20 give the x positions 0, 20, 50 and 70,
    // and the break still moves down by only 16.
    EXPECT_EQ(DrawHTML(kWide, s, "<font-size=20>a<font-size=30>b</font-size>c</font-size>d<br>e"),
              20);
    EXPECT_EQ(Sizes(s), (std::vector<int>{20, 30, 20, 20, 20}));
    EXPECT_EQ(
        Positions(s),
        (std::vector<TPos>{{0, 1, "a"}, {20, 1, "b"}, {50, 1, "c"}, {70, 1, "d"}, {0, 17, "e"}}));
}

TEST(DrawHTML, FontSizeValues) {
    struct TCase {
        const char* Text;
        std::vector<int> Sizes;
    };
    // In the "x" case the saved value changes from 10 to 20 although the size stays as it is, so
    // the closing tag gives 20; without that save it would give 10. A closing tag with nothing
    // saved changes nothing, and a value too large for an int is not read.
    const TCase cases[] = {
        {"</font-size>a", {10}},
        {"<font-size= 14>a", {14}},
        {"<FONT-SIZE=12>a</FONT-SIZE>b", {12, 10}},
        // a value that does not read leaves the size, but its save still happens
        {"<font-size=20>a<font-size=x>b</font-size>c", {20, 20, 20}},
        {"<font-size=20>a<font-size=12 >b</font-size>c", {20, 20, 20}},
        // not value tags: a space before "=", an empty value, no value
        {"<font-size =20>a<font-size=>b<font-size>c", {10, 10, 10}},
        {"<font-size=99999999999>a", {10}},
    };
    for (const TCase& c : cases) {
        TFakeSurface s;
        DrawHTML(kWide, s, c.Text);
        EXPECT_EQ(Sizes(s), c.Sizes) << c.Text;
    }
}

TEST(DrawHTML, FontFamilyIsTakenInUpperCaseWithOneSavedSlot) {
    struct TCase {
        const char* Text;
        std::vector<std::string> Families;
    };
    // The value starts right after the first "=", so a leading blank and any later "=" belong to
    // the family name.
    const TCase cases[] = {
        {"<font-family=Courier New>a</font-family>b", {"COURIER NEW", "Sans"}},
        {"<font-family= Mono>a", {" MONO"}},
        {"</font-family>a<font-family=x>b</font-family>c", {"Sans", "X", "Sans"}},
        {"<font-family=A>a<font-family=B>b</font-family>c</font-family>d", {"A", "B", "A", "A"}},
        {"<font-family=A=B>a", {"A=B"}},
    };
    for (const TCase& c : cases) {
        TFakeSurface s;
        DrawHTML(kWide, s, c.Text);
        EXPECT_EQ(Families(s), c.Families) << c.Text;
    }
}

TEST(DrawHTML, FontColorValues) {
    const TColor black = RGBColor(0, 0, 0);
    struct TCase {
        const char* Value;
        TColor Expected;
    };
    // A bad hash or an unknown "cl" name leaves the current colour alone, but other unreadable
    // text sets black. The blank before "clBlue" is enough to move it from the first group to the
    // second.
    const TCase cases[] = {
        {"#00FF00", RGBColor(0, 255, 0)},
        {"#00ff00", RGBColor(0, 255, 0)},
        {"#0F0", kEntryColor},
        {"clFoo", kEntryColor},
        {"clBlue", RGBColor(0, 0, 255)},
        {"clGrayText", SystemColor(17)},
        {"255", RGBColor(255, 0, 0)},
        {" 255", RGBColor(255, 0, 0)},
        {"16711680", RGBColor(0, 0, 255)},
        {" clBlue", black},
        {"blue", black},
    };
    for (const TCase& c : cases) {
        TFakeSurface s;
        DrawHTML(kWide, s, std::string("<font-color=") + c.Value + ">a");
        EXPECT_EQ(Colors(s), std::vector<TColor>{c.Expected}) << c.Value;
    }
}

TEST(DrawHTML, FontColorUsesOneSavedSlotThatAFailedValueStillOverwrites) {
    const TColor red = RGBColor(255, 0, 0), blue = RGBColor(0, 0, 255);
    struct TCase {
        const char* Text;
        std::vector<TColor> Colors;
    };
    // In the second case the failed tag saves red over the entry colour, so the closing tag gives
    // red again.
    const TCase cases[] = {
        {"<font-color=clRed>a<font-color=clBlue>b</font-color>c</font-color>d",
         {red, blue, red, red}},
        {"<font-color=clRed>a<font-color=clNope>b</font-color>c", {red, red, red}},
        {"</font-color>a<font-color=clRed>b</font-color>c", {kEntryColor, red, kEntryColor}},
    };
    for (const TCase& c : cases) {
        TFakeSurface s;
        DrawHTML(kWide, s, c.Text);
        EXPECT_EQ(Colors(s), c.Colors) << c.Text;
    }
}

TEST(DrawHTML, ColourSetsTheBrushButGlyphsStayOnAClearBrush) {
    TFakeSurface s;
    const TColor entryBrush = s.Brush;
    // The last tag comes after all the text, so it shows only in the state the surface is left
    // with. The second closing tag restores yellow once more, since the single saved value was
    // overwritten by the nested tag.
    DrawHTML(kWide, s, "<colour=clYellow>a<colour=#102030>b</colour>c</colour>d<colour=#102030>");
    ASSERT_EQ(s.Drawn.size(), 4u);
    const TColor yellow = RGBColor(255, 255, 0);
    EXPECT_EQ(Each(s, [](const TFakeSurface::TDrawn& d) { return d.Brush; }),
              (std::vector<TColor>{yellow, RGBColor(16, 32, 48), yellow, yellow}));
    for (const auto& d : s.Drawn) {
        EXPECT_EQ(d.BrushStyle, TBrushStyle::Clear);
    }
    EXPECT_NE(s.Brush, entryBrush);
    EXPECT_EQ(s.Brush, RGBColor(16, 32, 48)) << "the brush is left for the caller as set";
}

TEST(DrawHTML, LeavesTheSurfaceAsTheMarkupSetIt) {
    TFakeSurface s;
    // None of the tags is closed, and nothing is put back at the end; a caller that needs its old
    // font or colour has to save it before the call.
    DrawHTML(kWide, s, "<B><font-color=clRed><font-size=14><font-family=Mono>x");
    EXPECT_EQ(s.Style, fsBold);
    EXPECT_EQ(s.Color, RGBColor(255, 0, 0));
    EXPECT_EQ(s.Size, 14);
    EXPECT_EQ(s.Family, "MONO");
}

TEST(DrawHTML, WrapsBetweenCharactersAndClipsLinesThatReachBottom) {
    struct TCase {
        TDrawRect Rect;
        const char* Text;
        std::vector<TPos> Drawn;
        int Result;
    };
    // A character wraps when its right edge would pass Right, and a line is drawn only if its y
    // plus 16 is less than Bottom. With Right 25 and Bottom 34 the lines start at 1, 17 and 33:
    // the second ends at 33 and is drawn, the third would end at 49 and is not. The result is the
    // x reached on the last line, drawn or not, here 20.
    const TCase cases[] = {
        // a character may end exactly on Right; the next one wraps
        {{0, 0, 30, 100}, "abcd", {{0, 1, "a"}, {10, 1, "b"}, {20, 1, "c"}, {0, 17, "d"}}, 10},
        // the third line would reach Bottom: not drawn, but x still advances
        {{0, 0, 25, 34}, "abcdef", {{0, 1, "a"}, {10, 1, "b"}, {0, 17, "c"}, {10, 17, "d"}}, 20},
        // a one-line cell: what crosses Right is not drawn
        {{0, 0, 25, 18}, "abcd", {{0, 1, "a"}, {10, 1, "b"}}, 20},
        // y + h equal to Bottom is already outside
        {{0, 0, 100, 17}, "ab", {}, 20},
        // a character wider than the rectangle goes to the next line all the same
        {{0, 0, 5, 100}, "ab", {{0, 17, "a"}, {0, 33, "b"}}, 10},
        {{-20, -5, 0, 20}, "ab", {{-20, -4, "a"}, {-10, -4, "b"}}, 0},
    };
    for (const TCase& c : cases) {
        TFakeSurface s;
        EXPECT_EQ(DrawHTML(c.Rect, s, c.Text), c.Result) << c.Text;
        EXPECT_EQ(Positions(s), c.Drawn) << c.Text;
    }
}

TEST(DrawHTML, TagBracketsOutsideAndUnterminatedTags) {
    struct TCase {
        const char* Text;
        std::string Drawn;
        int Result;
    };
    // Only "<" begins a tag, so a ">" outside one is ordinary text, and an empty tag simply
    // disappears.
    const TCase cases[] = {
        {"ab<cd", "ab", 20},         // an unterminated tag eats the rest
        {"\"a<b>c\"", "\"ac\"", 40}, // a name holding "<" loses it up to the ">"
        {"a>b", "a>b", 30},
        {"<>a", "a", 10},
    };
    for (const TCase& c : cases) {
        TFakeSurface s;
        EXPECT_EQ(DrawHTML(kWide, s, c.Text), c.Result) << c.Text;
        EXPECT_EQ(s.DrawnText(), c.Drawn) << c.Text;
    }
    TFakeSurface s;
    // The end of the text closes the tag as ">" would, so bold is set although no character is
    // left to show it.
    DrawHTML(kWide, s, "a<b");
    EXPECT_EQ(s.Style, fsBold) << "the unterminated tag is still applied";
}

TEST(DrawHTML, TreeNameCellPatterns) {
    const TColor gray = SystemColor(17), red = RGBColor(255, 0, 0), blue = RGBColor(0, 0, 255);
    // Bold and ColorKeys hold one letter for each character of Drawn, so all three strings must
    // have the same length.
    struct TCase {
        const char* Text;
        std::string Drawn;
        std::string Bold;      // 'b' where the character is bold
        std::string ColorKeys; // g gray, r red, l blue, . entry colour
    };
    // The font-color tags here are never nested, so one saved colour is enough to return to the
    // entry colour after each part. Bold and colour do not affect each other, whichever tag is the
    // outer one.
    const TCase cases[] = {
        {"<font-color=clGrayText>(0)</font-color> <B>\"address\":</B> {} "
         "<font-color=clBlue>(3)</font-color>",
         "(0) \"address\": {} (3)", "    bbbbbbbbbb       ", "ggg...............lll"},
        {"<font-color=clGrayText>(1)</font-color><B><font-color=clRed>\"\":</font-color></B> [] "
         "<font-color=clBlue>(12)</font-color>",
         "(1)\"\": [] (12)", "   bbb        ", "gggrrr....llll"},
        {"<font-color=clGrayText>2.</font-color>\"city\"", "2.\"city\"", "        ", "gg......"},
    };
    for (const TCase& c : cases) {
        TFakeSurface s;
        DrawHTML(kWide, s, c.Text);
        EXPECT_EQ(s.DrawnText(), c.Drawn);
        std::string bold, colors;
        for (const auto& d : s.Drawn) {
            // The comparison is with the whole style set, so bold combined with another style
            // would show as a blank here.
            bold += d.Style == fsBold ? 'b' : ' ';
            colors += d.Color == gray ? 'g' : d.Color == red ? 'r' : d.Color == blue ? 'l' : '.';
        }
        EXPECT_EQ(bold, c.Bold) << c.Drawn;
        EXPECT_EQ(colors, c.ColorKeys) << c.Drawn;
    }
}

TEST(DrawHTML, RightToLeftMovesEachCharacterRightByItsWidthPlusOne) {
    TFakeSurface s;
    s.RTL = true;
    // The drawn x is the logical x plus the width plus 1: 0 + 10 + 1 = 11, then 10 + 10 + 1 = 21.
    // The result counts only the widths and stays 20, while the pen ends after the shifted "b" at
    // 31.
    EXPECT_EQ(DrawHTML(kWide, s, "ab"), 20);
    EXPECT_EQ(Positions(s), (std::vector<TPos>{{11, 1, "a"}, {21, 1, "b"}}));
    EXPECT_EQ(s.PenX, 31);
}

TEST(MyTextOutW, DrawsUnclippedAndMovesThePen) {
    struct TCase {
        bool RTL;
        int DrawnX;
        int PenX;
    };
    // The text is 30 wide and drawn in one piece. Left to right, the pen moves from 5 to 35; right
    // to left, the text starts at 5 + 30 + 1 = 36 and the pen ends at 66.
    for (const TCase c : {TCase{false, 5, 35}, TCase{true, 36, 66}}) {
        TFakeSurface s;
        s.RTL = c.RTL;
        MyTextOutW(s, 5, 7, "abc");
        EXPECT_EQ(Positions(s), (std::vector<TPos>{{c.DrawnX, 7, "abc"}}));
        EXPECT_EQ(s.PenX, c.PenX);
        EXPECT_EQ(s.PenY, 7);
    }
}

TEST(MarkupTags, GetTagValueAndCloseTag) {
    // The value is everything after the first "=", blanks included. A tag without "=" and one with
    // nothing after it both give an empty value, so the result alone cannot tell them apart.
    const std::pair<const char*, const char*> values[] = {
        {"FONT-SIZE=12", "12"}, {"B", ""}, {"A=B=C", "B=C"}, {"A=", ""}, {"=X", "X"}, {"", ""},
        {"A= 1", " 1"},
    };
    for (const auto& [tag, value] : values) {
        EXPECT_EQ(GetTagValue(tag), value) << tag;
    }
    EXPECT_EQ(CloseTag("B"), "/B");
    EXPECT_EQ(CloseTag("FONT-COLOR"), "/FONT-COLOR");
    EXPECT_EQ(CloseTag(""), "/");
}

TEST(DrawHTML, LiteralTextIsDrawnAsWritten) {
    std::string markup = "<B>";
    AppendLiteralText(markup, "a<i>b</B>\x01");
    markup += "c</B>d";
    TFakeSurface s;
    // Eleven characters of width 10 give 110: nine from the literal text, then "c" and "d". The
    // \x01 takes no room.
    EXPECT_EQ(DrawHTML(kWide, s, markup), 110);
    EXPECT_EQ(s.DrawnText(), "a<i>b</B>cd");
    // The markup around the text still applies inside it: all bold up to the closing tag.
    const std::vector<TFontStyles> styles = Styles(s);
    EXPECT_EQ(styles.front(), fsBold);
    // Index 9 is the "c" right after the literal text; it is still bold because the "</B>" inside
    // that text was drawn and not applied.
    EXPECT_EQ(styles[9], fsBold);
    EXPECT_EQ(styles.back(), TFontStyles(0));
}
