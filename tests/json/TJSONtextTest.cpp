/*
 * Checks the text layer of the JSON code: writing code points as UTF-8, undoing escapes, checking
 * and decoding UTF-8, and converting to and from UTF-16. Raw text first has its escapes undone,
 * with each surrogate written separately, and decoding then joins pairs into one four-byte
 * sequence. Surrogates without a partner are kept, so UTF-16 survives a round trip. The fast UTF-8
 * check is held against a slow, plain one over a very large set of inputs.
 */
#include "json/TJSONtext.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(TJSONtext, Code2UtfWritesOneToFourBytes) {
    struct TCase {
        std::uint32_t Code;
        std::string Bytes;
    };
    // The codes sit on both sides of each change in length: 7F and 80, 7FF and 800, FFFF and
    // 10000. Surrogates and codes above 10FFFF are still written as long as 21 bits hold them;
    // 200000 needs 22 and gives no bytes.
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
        // No closing zero is written, so the returned size alone says how much of the buffer
        // counts.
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
        {R"(\u0041\u0042x\u0043\n\u00e9)", true, "ABxC\n\xC3\xA9"},
        {R"(\u41)", true, "A"},
        {R"(\u)", false, ""},
        {R"(\u12G4)", false, ""},
        {R"(\u-041)", false, ""},
        {R"(\u 041)", false, ""},
        {R"(\u004G)", false, ""},
        {R"(\u0041\uG041)", false, ""},
        {R"(x\)", true, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Raw);
        // Old content must be replaced and not appended to. After a failure the content is not
        // compared, so callers should not rely on it.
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
    // ED A0 BD ED B8 80 is the pair D83D DE00 in three bytes each, and it shrinks to one four-byte
    // sequence; a half pair stays as it is. E0 81 81 carries the bits 0, 1 and 1, which make 41,
    // the letter A. Cut-off sequences, wrong following bytes and codes above 10FFFF give -1.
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
        // Decode receives a bare pointer without a size, so the caller has to provide the room.
        // The input's length is enough here, as no case grows.
        std::string out(c.Bytes.size(), '\0');
        const std::ptrdiff_t size = TJSONtext::Decode(c.Bytes, out.data());
        EXPECT_EQ(size, c.Size);
        if (size >= 0) {
            EXPECT_EQ(out.substr(0, static_cast<std::size_t>(size)), c.Out);
        }
    }
}

TEST(TJSONtext, ShortestFormCheck) {
    // The last two are the highest code point, 10FFFF, and D7FF, the last one before the
    // surrogates.
    for (const std::string valid : {"", "ascii only text!", "\xC3\xA9", "\xE2\x82\xAC",
                                    "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"}) {
        EXPECT_TRUE(TJSONtext::IsShortestUTF8(valid.data(), valid.size()));
    }
    // Stricter than Decode: over-long forms and surrogates, which Decode accepts, are refused
    // here. The last entry puts a cut-off sequence after eight ASCII bytes.
    for (const std::string invalid :
         {"\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
          "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\x80", "\xC3", "12345678\xC3"}) {
        EXPECT_FALSE(TJSONtext::IsShortestUTF8(invalid.data(), invalid.size()))
            << testing::PrintToString(invalid);
    }
}

// Well-formed UTF-8 as the standard's table of byte sequences gives it, one sequence at a
// time: the plain reading to hold the checker against.
bool WellFormed(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned lead = s[i];
        std::size_t length = 1;
        // These limits apply to the second byte only; a few lead bytes narrow them below.
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // After E0 a second byte under A0 would be over-long: E0 9F BF is 7FF, which fits two
            // bytes. After ED one above 9F would be a surrogate, since ED A0 80 is D800.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // F0 8F BF BF would be FFFF, which fits three bytes, and F4 90 80 80 would be 110000,
            // past the last code point.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Reached by 80 to C1 (following bytes and leads of over-long pairs) and by F5 to FF.
            return false;
        }
        // The length test has to come first, as it keeps s[i + 1] inside the text.
        if (n - i < length || s[i + 1] < low || s[i + 1] > high) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Texts of 16 bytes and more are checked sixteen at a time, each byte with the three before
// it: every sequence of up to four bytes from the bytes where the rules change, placed where
// it crosses a block's edge and where it ends the text (the last, partial block), must be
// judged as the table judges it; and so must random mixtures of sequences and stray bytes.
TEST(TJSONtext, ShortestFormCheckAgreesWithTheTableEverywhere) {
    const unsigned char edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                   0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::vector<std::string> sequences{""};
    // The range from..to covers the sequences of the previous length, so each round extends only
    // those: 1, 20, 400, 8,000 and 160,000 entries, 168,421 in all.
    for (std::size_t from = 0, length = 1; length <= 4; ++length) {
        const std::size_t to = sequences.size();
        for (std::size_t k = from; k < to; ++k) {
            for (const unsigned char b : edges) {
                sequences.push_back(sequences[k] + static_cast<char>(b));
            }
        }
        from = to;
    }
    std::size_t checked = 0;
    for (const std::string& sequence : sequences) {
        const bool expected = WellFormed(sequence);
        // Before it ASCII, or ASCII and a valid sequence: a check that looks back at the
        // wrong bytes sees something to object to.
        for (const std::size_t at : {0u, 13u, 14u, 15u, 30u}) {
            // Both prefixes are exactly at bytes long, so the sequence starts at the same offset
            // either way. From 14, a four-byte sequence covers bytes 14 to 17 and crosses the edge
            // at 16.
            for (const std::string& before :
                 {std::string(at, 'a'),
                  at < 2 ? std::string() : std::string(at - 2, 'a') + "\xC3\xA9"}) {
                for (const std::size_t after : {0u, 20u}) {
                    const std::string text = before + sequence + std::string(after, 'z');
                    if (text.size() < 16) {
                        continue;
                    }
                    ++checked;
                    if (TJSONtext::IsShortestUTF8(text.data(), text.size()) != expected) {
                        ADD_FAILURE() << testing::PrintToString(text) << " should be "
                                      << (expected ? "well-formed" : "refused");
                        // One mismatch is enough; going on could print a message for each of very
                        // many texts.
                        return;
                    }
                }
            }
        }
    }
    // Guards against the loops skipping nearly everything. The four-byte sequences alone give 18
    // texts each, 2,880,000 in all.
    EXPECT_GT(checked, 1000000u);

    const std::string pieces[] = {"a",
                                  "\xC3\xA9",
                                  "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x80",
                                  "\xED\x9F\xBF",
                                  "\xEF\xBF\xBF",
                                  "\xF4\x8F\xBF\xBF"};
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        for (int k = 0; k < count; ++k) {
            text += pieces[random() % std::size(pieces)];
        }
        if (random() % 2 && !text.empty()) {
            // The changed byte may still leave valid text, for example a letter in place of a
            // letter, so the expected answer comes from WellFormed and is not assumed to be a
            // refusal.
            text[random() % text.size()] = static_cast<char>(random() % 256);
        }
        ASSERT_EQ(TJSONtext::IsShortestUTF8(text.data(), text.size()), WellFormed(text))
            << testing::PrintToString(text);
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
        // Equality of the units shows that lone surrogates come back unchanged and that no false
        // pair is made from a low one before a high one.
        EXPECT_EQ(TJSONtext::ToUTF16(stored), units);
    }
    EXPECT_EQ(TJSONtext::FromUTF16(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(TJSONtext::ToUTF16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
    // E9 announces three bytes but stands alone; a text that cannot be decoded converts to an
    // empty string.
    EXPECT_EQ(TJSONtext::ToUTF16("\xE9"), u"");
}

TEST(TJSONtext, DecodeRawIsTheWholeStringStep) {
    std::string out;
    // Here the two escapes end up as one four-byte character, whereas EscapeStep alone leaves them
    // as two three-byte halves.
    EXPECT_TRUE(TJSONtext::DecodeRaw(R"(\uD83D\uDE00!)", out));
    EXPECT_EQ(TJSONtext::ToUTF16(out), (std::u16string{0xD83D, 0xDE00, u'!'}));
    // E9 needs following bytes and 41 is not one, so the text is read by code page, where E9 is é
    // and becomes C3 A9.
    EXPECT_TRUE(TJSONtext::DecodeRaw("\xE9\x41", out)); // not UTF-8: Windows-1252
    EXPECT_EQ(out, "\xC3\xA9\x41");
    // Escapes undone in place, after the code page's bytes.
    EXPECT_TRUE(TJSONtext::DecodeRaw("\xE9\\u0041\\u0042\\n\xE9", out));
    // The literal is split because A and B are hex digits and would otherwise be read as part of
    // \xA9.
    EXPECT_EQ(out, "\xC3\xA9"
                   "AB\n\xC3\xA9");
    // Two letters, an escaped backslash and a good six-character escape take up offsets 0 to 9, so
    // the bad one starts at 10. With no bad escape the answer is the text's length, 6 below.
    EXPECT_EQ(TJSONtext::BadEscapeOffset(R"(ab\\\u0012\uzz)"), 10u);
    EXPECT_EQ(TJSONtext::BadEscapeOffset(R"(\u0041)"), 6u);
    EXPECT_FALSE(TJSONtext::DecodeRaw(R"(\u00zz)", out));
}

} // namespace
