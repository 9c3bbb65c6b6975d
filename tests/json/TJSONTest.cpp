#include "json/TJSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "JSONDump.h"
#include "json/TJSONcustomlist.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobject.h"
#include "json/TJSONstring.h"

namespace {

using namespace std::string_literals;

struct TGrammarCase {
    std::string Text;
    std::string Expected; // Dump() of the root, "nil" when rejected
};

// Every case runs through both entry points: the copying one and the one that keeps the text.
void ExpectParses(const TGrammarCase& c) {
    SCOPED_TRACE(testing::Message() << "input: " << testing::PrintToString(c.Text));
    const TJSONroot copied = TJSON::ParseText(c.Text);
    EXPECT_EQ(Dump(copied.get()), c.Expected);
    const TJSONroot owned = TJSON::ParseOwnedText(std::string(c.Text));
    EXPECT_EQ(Dump(owned.get()), c.Expected);
}

TEST(TJSONgrammar, DocumentLevel) {
    const TGrammarCase cases[] = {
        {"", "nil"},
        {" \t\r\n ", "nil"},
        {"\xEF\xBB\xBF", "nil"},
        {"\xEF\xBB\xBF{}", "{}"},
        {"\xEF\xBB{}", "nil"}, // a cut byte-order mark is no blank
        {"\xFF\xFE{\0}\0"s, "nil"},
        {"  {\"a\":1}  and then some words", "{\"a\":1}"},
        {"{}garbage", "{}"},
        {"truex", "true"},
        {"\x01\x1f[\x00 1 ]"s, "[1]"}, // every byte below 0x21 is a blank, NUL included
        {"\x7f[1]", "nil"},
        {"42", "42"},
        {"\"x\"", "\"x\""},
        {"[", "nil"},
        {"{", "nil"},
        {"[1", "nil"},
        {"{\"a\"", "nil"},
        {"{\"a\":", "nil"},
        {"]", "nil"},
    };
    for (const auto& c : cases) {
        ExpectParses(c);
    }
}

TEST(TJSONgrammar, Literals) {
    const TGrammarCase cases[] = {
        {"[true false null]", "[true,false,null]"},
        {"[TRUE]", "nil"},
        {"[True]", "nil"},
        {"[nul]", "nil"},
        {"nul", "nil"},
        {"[truex]", "nil"}, // the x is judged by the array
        {"tru", "nil"},
        {"fals", "nil"},
    };
    for (const auto& c : cases) {
        ExpectParses(c);
    }
}

TEST(TJSONgrammar, CommasAndContainers) {
    const TGrammarCase cases[] = {
        {"[]", "[]"},
        {"{}", "{}"},
        {"[ ]", "[]"},
        {"[1 2 3]", "[1,2,3]"},
        {"[1,2,]", "[1,2]"},
        {"[,1]", "nil"},
        {"[1,,2]", "nil"},
        {"[1,2,,]", "nil"},
        {"[,]", "nil"},
        {"{\"a\":1 \"b\":2}", "{\"a\":1,\"b\":2}"},
        {"{\"a\":1,}", "{\"a\":1}"},
        {"{,}", "nil"},
        {"{a:1}", "nil"},
        {"{\"a\" 1}", "nil"},
        {"{\"a\":}", "nil"},
        {"{1:2}", "nil"},
        {"{\"a\" : [ {\"b\":null} , [] ] }", "{\"a\":[{\"b\":null},[]]}"},
        {"[{}{}[]]", "[{},{},[]]"},
        {"{\"k\":1,\"k\":2}", "{\"k\":1,\"k\":2}"},
        {"[1]]", "[1]"},
        {"[1}", "nil"},
        {"{\"a\":1]", "nil"},
    };
    for (const auto& c : cases) {
        ExpectParses(c);
    }
}

TEST(TJSONgrammar, Numbers) {
    const TGrammarCase cases[] = {
        {"[+1, 007, -0.5e+2]", "[1,7,-50]"},
        {"[0, -0, 1E2, 1e-2, 2.50]", "[0,-0,100,0.01,2.5]"},
        {"[12345678901234567890]", "[1.2345678901234567e+19]"},
        {"[99999999999999999999]", "[1e+20]"},        // more than 64 bits hold
        {"[9007199254740993]", "[9007199254740992]"}, // rounds to the nearest double
        {"[00.5e01]", "[5]"},
        {"[1.]", "nil"},
        {"[.5]", "nil"},
        {"[1e]", "nil"},
        {"[1e+]", "nil"},
        {"[1.e5]", "nil"},
        {"[-]", "nil"},
        {"[+]", "nil"},
        {"+", "nil"},
        {"-", "nil"},
        {"[+-1]", "nil"},
        {"[-+1]", "nil"},
        {"[0x10]", "nil"},
        {"[1e99999]", "nil"},
        {"[-1e99999]", "nil"},
        {"[1e400]", "[inf]"},
        {"[-1e400]", "[-inf]"},
        {"[1e-400]", "[0]"},
        {"[1e-99999]", "[0]"},
        {"[-1e-99999]", "[-0]"},
        {"[0.0000000000000000000001e-99990]", "[0]"},
        {"[1000000000000000000000e99990]", "nil"},
        {"1.5x", "1.5"},
    };
    for (const auto& c : cases) {
        ExpectParses(c);
    }
}

TEST(TJSONgrammar, Strings) {
    const TGrammarCase cases[] = {
        {R"(["a\u0041\n"])", R"(["aA\x0A"])"},
        {R"(["\q"])", R"([""])"},
        {R"(["x\qy"])", R"(["xy"])"},
        {R"(["a\/b\'c\"d\\e"])", R"(["a/b'c\x22d\x5Ce"])"},
        {R"(["\b\f\r\t"])", R"(["\x08\x0C\x0D\x09"])"},
        {R"(["\uD83D\uDE00"])", R"(["\xF0\x9F\x98\x80"])"},
        {R"(["\uD800"])", R"(["\xED\xA0\x80"])"}, // a lone surrogate keeps its form
        {R"(["\uDE00\uD83D"])", R"(["\xED\xB8\x80\xED\xA0\xBD"])"}, // no pair the wrong way
        {R"(["\u00e9"])", R"(["\xC3\xA9"])"},
        {R"(["\u0000"])", R"(["\x00"])"},
        {R"(["\u00zz"])", "nil"},
        {R"(["\u"])", "nil"},
        {R"(["\u41"])", R"(["A"])"}, // fewer than four digits at the very end
        {R"(["x\u4"])", R"(["x\x04"])"},
        {R"(["\u004"])", R"(["\x04"])"},
        {R"(["\u0041BC"])", R"(["ABC"])"},
        // Bytes that are not well-formed UTF-8 are read as Windows-1252, escapes still apply.
        {"[\"\xE9\x41\"]", R"(["\xC3\xA9A"])"},
        {"[\"\x85\x85\"]", R"(["\xE2\x80\xA6\xE2\x80\xA6"])"}, // never one lenient pair
        {"[\"\x80\xA0\x81\"]", R"(["\xE2\x82\xAC\xC2\xA0\xC2\x81"])"},
        {"[\"\xE9\\u00e9\\uD83D\\uDE00\"]", R"(["\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80"])"},
        {"[\"\xF0\x9F\x98\x80\"]", R"(["\xF0\x9F\x98\x80"])"},
        // Raw surrogates and over-long forms are no UTF-8 either.
        {"[\"\xED\xA0\xBD\"]", R"(["\xC3\xAD\xC2\xA0\xC2\xBD"])"},
        {"[\"\xC0\x80\"]", R"(["\xC3\x80\xE2\x82\xAC"])"},
        {"[\"\xE2\x82\"]", R"(["\xC3\xA2\xE2\x80\x9A"])"}, // cut off
        {"[\"\xE2\x82\xACz\"]", R"(["\xE2\x82\xACz"])"},
        {"[\"\xF4\x90\x80\"]", R"(["\xC3\xB4\xC2\x90\xE2\x82\xAC"])"}, // above U+10FFFF
        {"[\"\xFF\"]", R"(["\xC3\xBF"])"},
        {"[\"ok\", \"\xE9\", \"\xC3\xA9\"]", R"(["ok","\xC3\xA9","\xC3\xA9"])"},
        {"[\"\xE9\\n\"]", R"(["\xC3\xA9\x0A"])"},
        {"[\"abc", "nil"},
        {R"(["abc\"])", "nil"},
        {R"(["abc\)", "nil"},
        {R"("\"")", R"("\x22")"},
        {R"(["a\\"])", R"(["a\x5C"])"},
        {"[\"tab\there\"]", R"(["tab\x09here"])"}, // raw control bytes stay
        {"{\"\xE9\":1}", R"({"\xC3\xA9":1})"},     // names follow the same rule
        {R"({"\u0061":1})", R"({"a":1})"},
        {"[\"" + std::string(40, 'x') + "\\n" + std::string(40, 'y') + "\"]",
         "[\"" + std::string(40, 'x') + "\\x0A" + std::string(40, 'y') + "\"]"},
    };
    for (const auto& c : cases) {
        ExpectParses(c);
    }
}

TEST(TJSONgrammar, NumbersKeepTheirTextAndRange) {
    struct TCase {
        std::string Text;
        double Value;
        bool Extended;
        long double ExtendedValue;
    };
    const TCase cases[] = {
        {"+1", 1, false, 1},
        {"12345678901234567891", 12345678901234567891.0, false, 12345678901234567891.0L},
        {"0.1000000000000000055511151231257827", 0.1, false, 0.1000000000000000055511151231257827L},
        {"1e400", HUGE_VAL, true, 1e400L},
        {"-1e400", -HUGE_VAL, true, -1e400L},
        {"1e-400", 0, true, 1e-400L},
        {"0." + std::string(399, '0') + "1", 0, true, 1e-400L},
        {"1e-320", 1e-320, false, 1e-320L}, // a subnormal double is still a double
        {"1" + std::string(310, '0'), HUGE_VAL, true, 1e310L},
        {"0e99999", 0, false, 0},
        {"1e-99999", 0, false, 0}, // below long double too: 0, and no failure
        {"1.7976931348623157e308", 1.7976931348623157e308, false, 1.7976931348623157e308L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TJSONroot root = TJSON::ParseText("[" + c.Text + "]");
        ASSERT_TRUE(root);
        const auto* number = static_cast<const TJSONnumber*>(root->GetChild(0));
        EXPECT_EQ(number->Text(), c.Text);
        EXPECT_EQ(number->Value(), c.Value);
        EXPECT_EQ(number->IsExtended(), c.Extended);
        EXPECT_EQ(number->ExtendedValue(), c.ExtendedValue);
    }
}

TEST(TJSONgrammar, StringsOfBothEntryPointsOutliveTheirInput) {
    std::string text = R"({"name":"value","n":12.5,"e":"a\nb"})";
    TJSONroot copied = TJSON::ParseText(text);
    TJSONroot owned = TJSON::ParseOwnedText(std::string(text));
    text.assign(text.size(), '#'); // the copying parse must not refer to the caller's bytes
    EXPECT_EQ(Dump(copied.get()), R"({"name":"value","n":12.5,"e":"a\x0Ab"})");
    EXPECT_EQ(static_cast<TJSONnumber*>(static_cast<TJSONobject*>(copied.get())->OldGetField("n"))
                  ->Text(),
              "12.5");
    EXPECT_EQ(Dump(owned.get()), Dump(copied.get()));
}

TEST(TJSONgrammar, NestingIsLimited) {
    auto nested = [](std::size_t depth, const std::string& open, const std::string& close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) {
            text += open;
        }
        text += "1";
        for (std::size_t i = 0; i < depth; ++i) {
            text += close;
        }
        return text;
    };
    EXPECT_TRUE(TJSON::ParseText(nested(TJSON::kMaxDepth, "[", "]")));
    EXPECT_FALSE(TJSON::ParseText(nested(TJSON::kMaxDepth + 1, "[", "]")));
    EXPECT_TRUE(TJSON::ParseText(nested(TJSON::kMaxDepth, "{\"a\":", "}")));
    EXPECT_FALSE(TJSON::ParseText(nested(TJSON::kMaxDepth + 1, "{\"a\":", "}")));
    // Far deeper than any stack would take, and unterminated: rejected, not crashed.
    EXPECT_FALSE(TJSON::ParseText(std::string(1000000, '[')));
}

TEST(TJSONgrammar, LargeDocumentsKeepEveryValue) {
    // Enough values to span many arena chunks and big child arrays.
    std::string text = "[";
    for (int i = 0; i < 200000; ++i) {
        text += "{\"id\":" + std::to_string(i) + ",\"s\":\"v" + std::to_string(i) + "\"},";
    }
    text += "]";
    const TJSONroot root = TJSON::ParseOwnedText(std::move(text));
    ASSERT_TRUE(root);
    auto* list = static_cast<TJSONcustomlist*>(root.get());
    ASSERT_EQ(list->Count(), 200000);
    for (int i : {0, 1, 99999, 199999}) {
        auto* record = static_cast<TJSONobject*>(list->Items()[i]);
        EXPECT_EQ(record->getInt(record->IndexOfName("id")), i);
        EXPECT_EQ(record->getString(record->IndexOfName("s")), "v" + std::to_string(i));
    }
}

} // namespace

TEST(TJSONerrors, SayWhatAndWhere) {
    struct TCase {
        std::string Text;
        std::string Expected; // Describe()
    };
    const TCase cases[] = {
        {"", "the text is empty"},
        {"\xEF\xBB\xBF", "the text is empty"},
        {"  \n ", "unexpected end of the text at line 2, column 2, byte 4"},
        {"{\"a\":1,\n\"b\":2\n\"c\" 3}", "expected ':' at line 3, column 5, byte 18"},
        {"{\"a\":1 x}", "expected ',' or '}' at line 1, column 8, byte 7"},
        {"{\"a\":1, x}",
         "expected a member name in double quotes or '}' at line 1, column 9, byte 8"},
        {"{x}", "expected a member name in double quotes or '}' at line 1, column 2, byte 1"},
        {"[1 x]", "expected ',' or ']' at line 1, column 4, byte 3"},
        {"[1,,2]", "expected a value at line 1, column 4, byte 3"},
        {"[TRUE]", "expected a value at line 1, column 2, byte 1"},
        {"{\"a\":}", "expected a value at line 1, column 6, byte 5"},
        {"{\"a\":[1,2", "unexpected end of the text at line 1, column 10, byte 9"},
        {"{\"\xC3\xA9\xC3\xA9\": \"x",
         "string without its closing '\"' at line 1, column 8, byte 9"},
        {"[\"ab\\u00zz\"]",
         "expected four hexadecimal digits after \\u at line 1, column 5, byte 4"},
        {"[1.x]", "expected a digit at line 1, column 4, byte 3"},
        {"[-]", "expected a digit at line 1, column 3, byte 2"},
        {"[1e", "unexpected end of the text at line 1, column 4, byte 3"},
        {"[1e99999]", "number out of range at line 1, column 2, byte 1"},
        // Line breaks: LF, CR LF, LF CR (the writer's own) and a lone CR each end one line.
        {"{\n\r\"a\"\r\n1}", "expected ':' at line 3, column 1, byte 8"},
        {"{\r\"a\"\n\n1}", "expected ':' at line 4, column 1, byte 7"},
        {"\xEF\xBB\xBF{x}",
         "expected a member name in double quotes or '}' at line 1, column 3, byte 4"},
        {std::string(TJSON::kMaxDepth + 1, '['),
         "arrays and objects nested too deep at line 1, column 10001, byte 10000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input: " << testing::PrintToString(c.Text));
        TJSONParseError copied;
        EXPECT_FALSE(TJSON::ParseText(c.Text, &copied));
        EXPECT_EQ(copied.Describe(), c.Expected);
        TJSONParseError owned;
        EXPECT_FALSE(TJSON::ParseOwnedText(std::string(c.Text), &owned));
        EXPECT_EQ(owned.Describe(), c.Expected);
    }
    TJSONParseError error;
    error.Set(TJSONErrorKind::BadEscape, 3);
    EXPECT_TRUE(TJSON::ParseText("{}", &error));
    EXPECT_FALSE(error); // a success clears what an earlier failure left
}

// The place of an offset, counted byte by byte as the rule says.
std::pair<std::size_t, std::size_t> PlaceOf(const std::string& text, std::size_t offset) {
    const std::size_t end = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] != text[i] &&
                (text[i + 1] == '\n' || text[i + 1] == '\r')) {
                ++i;
            }
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < end; ++i) {
        column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
    }
    return {line, column};
}

// A reader that gives its text back as it goes locates a fault as one that kept it all, with
// the bytes taken in at any points before the fault (a break pair or a character split
// between two steps included). Every other text is long, with many line feeds and seldom a
// CR, as most documents are.
TEST(TJSONerrors, LocatedTheSameWhenTheTextIsTakenInPieces) {
    std::mt19937 random(5);
    const char bytes[] = {'\n', '\r', 'a', '\xC3', '\xA9'};
    for (int round = 0; round < 20000; ++round) {
        const bool longText = round % 2 == 1;
        std::string text;
        const std::size_t size = random() % (longText ? 600 : 40);
        for (std::size_t i = 0; i < size; ++i) {
            if (!longText) {
                text += bytes[random() % sizeof bytes];
            } else if (random() % 8 == 0) {
                text += '\n';
            } else {
                text += random() % 1500 == 0 ? '\r' : bytes[2 + random() % 3];
            }
        }
        TJSONParseError error;
        error.Set(TJSONErrorKind::ExpectedValue, random() % (size + 3));
        SCOPED_TRACE(testing::Message() << testing::PrintToString(text) << " at " << error.Offset);
        const auto [line, column] = PlaceOf(text, error.Offset);
        error.Locate(text);
        ASSERT_EQ(error.Line, line);
        ASSERT_EQ(error.Column, column);
        TJSONParseError::TLocator locator;
        for (std::size_t done = 0; done < error.Offset && done <= size;) {
            done += 1 + random() % (longText ? 120 : 6);
            if (done <= error.Offset) {
                locator.Skip(text, done);
            }
        }
        TJSONParseError pieces = error;
        pieces.Line = pieces.Column = 0;
        locator.Locate(pieces, text);
        ASSERT_EQ(pieces.Line, line);
        ASSERT_EQ(pieces.Column, column);
    }
}

// Long lines, where the characters are counted many bytes at a time: every byte a
// continuation byte but the first of each pair, or all of them plain, past thousands of bytes
// (and around the 8,128 bytes after which the counts are summed).
TEST(TJSONerrors, LocatedOnLongLines) {
    for (const std::size_t pairs :
         {std::size_t{1019}, std::size_t{1020}, std::size_t{1021}, std::size_t{4062},
          std::size_t{4063}, std::size_t{4064}, std::size_t{4096}, std::size_t{100000}}) {
        for (const bool wide : {false, true}) {
            std::string text = "[\"";
            for (std::size_t i = 0; i < pairs; ++i) {
                text += wide ? "\xC3\xA9" : "ab";
            }
            text += "\" 1 x";
            TJSONParseError error;
            error.Set(TJSONErrorKind::ExpectedValue, text.size() - 1);
            SCOPED_TRACE(testing::Message() << pairs << (wide ? " wide" : " plain"));
            const auto [line, column] = PlaceOf(text, error.Offset);
            error.Locate(text);
            EXPECT_EQ(error.Line, line);
            EXPECT_EQ(error.Column, column);
            EXPECT_EQ(column, (wide ? pairs : 2 * pairs) + 7);
        }
    }
}

// Line feeds by the hundred thousand, taken in at once and in pieces, are all counted.
TEST(TJSONerrors, LocatedPastManyLines) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{4093}, std::size_t{70001}}) {
        SCOPED_TRACE(piece);
        const std::string text = std::string(300000, '\n') + "ab\n" + std::string(50, 'c') + "x";
        TJSONParseError error;
        error.Set(TJSONErrorKind::ExpectedValue, text.size() - 1);
        TJSONParseError::TLocator locator;
        for (std::size_t done = piece; piece && done < error.Offset; done += piece) {
            locator.Skip(text, done);
        }
        locator.Locate(error, text);
        EXPECT_EQ(error.Line, 300002u);
        EXPECT_EQ(error.Column, 51u);
    }
}

TEST(TJSONerrors, TranslatedThroughTheCatalogue) {
    TJSONParseError error;
    EXPECT_FALSE(TJSON::ParseText("[1 2", &error));
    const auto upper = [](std::string_view english) {
        std::string text(english);
        if (english == TJSONParseError::kPlaceFormat) {
            return std::string("%s @ %d:%d (%d)");
        }
        for (char& c : text) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return text;
    };
    EXPECT_EQ(error.Describe(upper), "UNEXPECTED END OF THE TEXT @ 1:5 (4)");
}

// A number is read in one look when enough bytes follow it, and byte by byte near the end of
// the text: both ways must find the same number, plain mark, fault and place, also where the
// digits reach the edge of the look.
TEST(TJSONgrammar, NumbersReadAlikeWhereverTheyEnd) {
    std::vector<std::string> numbers = {
        "0",  "-0",  "+1", "007", "0.0001", "0.00001", "0.10",  "12.50",   "1e5",     "-2.5E-7",
        "1.", "1.x", "-",  "1e",  "1e+",    "00.5",    "0.000", "-0.0001", "1.5e400", "1e99999"};
    for (int integer = 1; integer <= 34; integer += 3) {
        for (int fraction : {0, 1, 14, 15, 16, 28, 29, 30, 31}) {
            std::string text(static_cast<std::size_t>(integer), '7');
            if (fraction) {
                text += '.' + std::string(static_cast<std::size_t>(fraction - 1), '0') + '3';
            }
            numbers.push_back(text);
            numbers.push_back("-0." + std::string(static_cast<std::size_t>(fraction), '0') + "5");
        }
    }
    // Exponents of every length and sign, their digits ending before, at and past the edge of
    // the look, and the faults after an "e".
    for (int mantissa = 1; mantissa <= 31; ++mantissa) {
        std::string digits = "-" + std::string(static_cast<std::size_t>(mantissa - 1), '1');
        if (mantissa > 3) {
            digits[2] = '.';
        }
        for (const char* exponent : {"e7", "E+29", "e-308", "e-325", "E400", "e1234", "e+0012",
                                     "e-007", "e", "e+", "e-x", "E+-1"}) {
            numbers.push_back(digits + exponent);
        }
    }
    for (const std::string& number : numbers) {
        SCOPED_TRACE(number);
        const std::string near = "[" + number + "]";
        const std::string far = "[" + number + std::string(40, ' ') + "]";
        TJSONParseError nearError;
        TJSONParseError farError;
        const TJSONroot nearRoot = TJSON::ParseText(near, &nearError);
        const TJSONroot farRoot = TJSON::ParseText(far, &farError);
        ASSERT_EQ(Dump(nearRoot.get()), Dump(farRoot.get()));
        EXPECT_EQ(nearError.Kind, farError.Kind);
        EXPECT_EQ(nearError.Offset, farError.Offset);
        if (nearRoot) {
            const auto& a = *static_cast<const TJSONnumber*>(
                static_cast<const TJSONcustomlist*>(nearRoot.get())->Items()[0]);
            const auto& b = *static_cast<const TJSONnumber*>(
                static_cast<const TJSONcustomlist*>(farRoot.get())->Items()[0]);
            EXPECT_EQ(a.Text(), b.Text());
            EXPECT_EQ(a.HasPlainText(), b.HasPlainText());
        }
    }
}

// A string is looked at 16 bytes at a time, with every escape within the look passed over,
// and its last bytes before the end of the text byte by byte: both ways must find the same end,
// escapes and non-ASCII bytes, wherever these fall (an escape on the last byte of a look too).
TEST(TJSONgrammar, StringsReadAlikeWhereverTheyEnd) {
    const std::pair<std::string, std::string> specials[] = {
        {"", ""},
        {"\\n", "\n"},
        {"\\\"", "\""},
        {"\\\\", "\\"},
        {"\\\\\\\"", "\\\""}, // an escaped backslash, then an escaped quote
        {"\\u00e9\\t", "\xC3\xA9\t"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE9", "\xC3\xA9"}, // no UTF-8: read as Windows-1252
        {"\xE9\\n", "\xC3\xA9\n"},
    };
    for (const std::string& lead : {""s, " "s, std::string(15, ' '), std::string(17, ' ')}) {
        for (std::size_t size = 0; size <= 34; ++size) {
            for (const std::size_t at : {std::size_t{0}, size / 2, size}) {
                for (const auto& [written, read] : specials) {
                    const std::string before(at, 'a');
                    const std::string after(size - at, 'b');
                    const std::string body = before + written + after;
                    SCOPED_TRACE(testing::Message() << lead.size() << " blanks, then "
                                                    << testing::PrintToString(body));
                    std::string expected;
                    DumpText(expected, before + read + after);
                    const std::string near = lead + '"' + body + '"';
                    EXPECT_EQ(Dump(TJSON::ParseText(near).get()), expected);
                    EXPECT_EQ(Dump(TJSON::ParseText(near + std::string(40, ' ')).get()), expected);
                    TJSONParseError error;
                    EXPECT_FALSE(TJSON::ParseText(lead + '"' + body, &error));
                    EXPECT_EQ(error.Kind, TJSONErrorKind::UnclosedString);
                    EXPECT_EQ(error.Offset, lead.size());
                }
            }
        }
    }
}

// Blanks likewise: runs of every length, ending anywhere, and the bytes right above a blank.
TEST(TJSONgrammar, BlanksReadAlikeWhereverTheyEnd) {
    for (std::size_t size = 0; size <= 40; ++size) {
        std::string blanks;
        for (std::size_t i = 0; i < size; ++i) {
            blanks += "\t\n\r \x1F\0"s[i % 6];
        }
        SCOPED_TRACE(testing::Message() << size << " blanks");
        EXPECT_EQ(Dump(TJSON::ParseText("[1" + blanks + "]").get()), "[1]");
        EXPECT_EQ(Dump(TJSON::ParseText(blanks + "[1" + blanks + "," + blanks + "2" + blanks + "]" +
                                        blanks)
                           .get()),
                  "[1,2]");
        TJSONParseError error;
        EXPECT_FALSE(TJSON::ParseText("[1" + blanks, &error));
        EXPECT_EQ(error.Kind, TJSONErrorKind::UnexpectedEnd);
        EXPECT_EQ(error.Offset, 2 + size);
        for (const char stop : {'!', '\x7F', '\x80', '\xA0', '\xFF'}) {
            SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(stop)));
            const std::string text = "[1" + blanks + stop + blanks + "]";
            EXPECT_FALSE(TJSON::ParseText(text, &error));
            EXPECT_EQ(error.Kind, TJSONErrorKind::ExpectedCommaOrBracket);
            EXPECT_EQ(error.Offset, 2 + size);
        }
    }
}

// Every byte as the first of an element: only digits, signs, quotes, literals and brackets start
// a value; a blank or "]" leaves the array empty; any other byte is no value.
TEST(TJSONgrammar, EveryByteStartsWhatItShould) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const std::string text = "[" + std::string(1, c) + "]";
        SCOPED_TRACE(b);
        TJSONParseError error;
        const TJSONroot root = TJSON::ParseText(text, &error);
        if (b < 0x21 || c == ']') {
            EXPECT_EQ(Dump(root.get()), "[]");
        } else if (c >= '0' && c <= '9') {
            EXPECT_EQ(Dump(root.get()), text);
        } else {
            const TJSONErrorKind kind = c == '+' || c == '-' ? TJSONErrorKind::BadNumber
                                        : c == '"'           ? TJSONErrorKind::UnclosedString
                                        : c == '['           ? TJSONErrorKind::UnexpectedEnd
                                        : c == '{'           ? TJSONErrorKind::ExpectedName
                                                             : TJSONErrorKind::ExpectedValue;
            EXPECT_FALSE(root);
            EXPECT_EQ(error.Kind, kind);
        }
    }
}
