#include "json/TJSONtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(TJSONtext, Code2UtfWritesOneToFourBytes) {
    struct TCase {
        std::uint32_t Code;
        std::string Bytes;
    };
    const TCase cases[] = {
        {0x00, "\0"s},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
        {0x200000, ""},
    };
    for (const auto& c : cases) {
        char out[4];
        const int size = TJSONtext::Code2Utf(c.Code, out);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(size)), c.Bytes) << c.Code;
    }
}

TEST(TJSONtext, EscapeStepTable) {
    struct TCase {
        std::string Raw;
        bool Converts;
        std::string Out;
    };
    const TCase cases[] = {
        {"plain", true, "plain"},
        {R"(\"\\\/\')", true, R"("\/')"},
        {R"(\b\f\n\r\t)", true, "\b\f\n\r\t"},
        {R"(a\zb\0c)", true, "abc"},
        {R"(\u0041\u00e9\u20AC)", true, "A\xC3\xA9\xE2\x82\xAC"},
        {R"(\uD83D\uDE00)", true, "\xED\xA0\xBD\xED\xB8\x80"}, // each surrogate on its own
        {R"(\u41)", true, "A"},
        {R"(\u)", false, ""},
        {R"(\u12G4)", false, ""},
        {R"(\u-041)", false, ""},
        {R"(\u 041)", false, ""},
        {R"(x\)", true, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Raw);
        std::string out = "stale";
        EXPECT_EQ(TJSONtext::EscapeStep(c.Raw, out), c.Converts);
        if (c.Converts) {
            EXPECT_EQ(out, c.Out);
        }
    }
}

TEST(TJSONtext, DecodeGivesTheStoredFormOrFails) {
    struct TCase {
        std::string Bytes;
        std::ptrdiff_t Size; // -1: invalid
        std::string Out;
    };
    const TCase cases[] = {
        {"abc", 3, "abc"},
        {"\xC3\xA9", 2, "\xC3\xA9"},
        {"\xF0\x9F\x98\x80", 4, "\xF0\x9F\x98\x80"},
        {"\xED\xA0\xBD\xED\xB8\x80", 4, "\xF0\x9F\x98\x80"},
        {"\xED\xA0\xBDx", 4, "\xED\xA0\xBDx"},
        {"\xE0\x81\x81", 1, "A"}, // over-long forms are read by their bits
        {"\xF0\x80\x81\x81", 1, "A"},
        {"\xC3", -1, ""},
        {"\xC3\x41", -1, ""},
        {"\xE2\x82\x41", -1, ""},
        {"\xF0\x9F\x98", -1, ""},
        {"\xF4\x90\x80\x80", -1, ""},
        {"\xF8\x88\x80\x80\x80", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        std::string out(c.Bytes.size(), '\0');
        const std::ptrdiff_t size = TJSONtext::Decode(c.Bytes, out.data());
        EXPECT_EQ(size, c.Size);
        if (size >= 0) {
            EXPECT_EQ(out.substr(0, static_cast<std::size_t>(size)), c.Out);
        }
    }
}

TEST(TJSONtext, ShortestFormCheck) {
    for (const std::string valid : {"", "ascii only text!", "\xC3\xA9", "\xE2\x82\xAC",
                                    "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"}) {
        EXPECT_TRUE(TJSONtext::IsShortestUTF8(valid.data(), valid.size()));
    }
    for (const std::string invalid :
         {"\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
          "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\x80", "\xC3", "12345678\xC3"}) {
        EXPECT_FALSE(TJSONtext::IsShortestUTF8(invalid.data(), invalid.size()))
            << testing::PrintToString(invalid);
    }
}

TEST(TJSONtext, Utf16ConversionsAreExact) {
    const std::u16string samples[] = {
        u"",
        u"plain",
        u"\u00e9\u20ac",
        std::u16string{0xD83D, 0xDE00},
        std::u16string{0xD800},                 // lone high surrogate
        std::u16string{0xDC00, 0xD800},         // low before high: no pair
        std::u16string{0xD83D, 0xD83D, 0xDE00}, // a lone high, then a pair
        std::u16string{0x0000, 0xFFFF},
    };
    for (const auto& units : samples) {
        const std::string stored = TJSONtext::FromUTF16(units);
        EXPECT_EQ(TJSONtext::ToUTF16(stored), units);
    }
    EXPECT_EQ(TJSONtext::FromUTF16(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(TJSONtext::ToUTF16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(TJSONtext::ToUTF16("\xE9"), u"");
}

TEST(TJSONtext, DecodeRawIsTheWholeStringStep) {
    std::string out;
    EXPECT_TRUE(TJSONtext::DecodeRaw(R"(\uD83D\uDE00!)", out));
    EXPECT_EQ(TJSONtext::ToUTF16(out), (std::u16string{0xD83D, 0xDE00, u'!'}));
    EXPECT_TRUE(TJSONtext::DecodeRaw("\xE9\x41", out)); // not UTF-8: Windows-1252
    EXPECT_EQ(out, "\xC3\xA9\x41");
    EXPECT_EQ(TJSONtext::BadEscapeOffset(R"(ab\\\u0012\uzz)"), 10u);
    EXPECT_EQ(TJSONtext::BadEscapeOffset(R"(\u0041)"), 6u);
    EXPECT_FALSE(TJSONtext::DecodeRaw(R"(\u00zz)", out));
}

} // namespace
