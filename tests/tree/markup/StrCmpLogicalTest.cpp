#include "tree/markup/StrCmpLogical.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

TEST(StrCmpLogicalW, Cases) {
    struct TCase {
        const char* A;
        const char* B;
        int Expected; // sign of the result
    };
    const TCase cases[] = {
        // numbers by value, of different lengths
        {"item9", "item10", -1},
        {"item2", "item10", -1},
        {"10", "9", 1},
        {"v1.2.9", "v1.2.10", -1},
        {"a100b", "a99c", 1},
        {"123456789012345678901234567890", "123456789012345678901234567891", -1},
        {"99999999999999999999", "100000000000000000000", -1},
        // leading zeros: value first, then more zeros first
        {"x01", "x1", -1},
        {"x007", "x7", -1},
        {"00", "0", -1},
        {"x1a", "x01b", -1},
        {"x02", "x1", 1},
        {"x010", "x9", 1},
        // case never counts
        {"abc", "ABC", 0},
        {"Item10", "item9", 1},
        {"Apple", "banana", -1},
        {"\xC4\x84\xC5\xBDUOLAS", "\xC4\x85\xC5\xBEuolas", 0},       // ĄŽUOLAS / ąžuolas
        {"\xD0\x94\xD0\x9E\xD0\x9C", "\xD0\xB4\xD0\xBE\xD0\xBC", 0}, // ДОМ / дом
        {"\xCE\xA3", "\xCF\x82", 0},
        {"\xC5\xB8", "\xC3\xBF", 0}, // Ÿ / ÿ
        {"\xC5\x81\xC3\x93"
         "D\xC5\xB9",
         "\xC5\x82\xC3\xB3"
         "d\xC5\xBA",
         0}, // ŁÓDŹ / łódź                                 // Σ / ς
        // empty and prefixes
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"a", "a0", -1},
        {"file", "file1", -1},
        // classes: spaces < punctuation < numbers < letters < other scripts
        {"a b", "ab", -1},
        {"a-b", "a1", -1},
        {"1abc", "abc", -1},
        {"_x", "ax", -1},
        {"zebra", "\xD0\xB0", -1}, // Cyrillic а after Latin letters
        {"file-2", "file_10", -1},
        // accented Latin letters sort with their base letter, unaccented first
        {"a", "\xC3\xA1", -1},  // á
        {"\xC4\x85", "b", -1},  // ą
        {"\xC4\x85z", "ab", 1}, // ąz after ab: z > b decides before the accent
        {"\xC5\xBE", "z", 1},   // ž
        {"\xC5\xBE", "zz", -1},
        {"\xC3\xA9t\xC3\xA9", "ete", 1}, // été
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", 0},
        // invalid UTF-8 bytes are distinct, after every character
        {"\xFF", "\xFE", 1},
        {"\xFF", "z", 1},
        {"a\x80", "a\x81", -1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Sign(StrCmpLogicalW(c.A, c.B)), c.Expected) << c.A << " vs " << c.B;
        EXPECT_EQ(Sign(StrCmpLogicalW(c.B, c.A)), -c.Expected) << c.B << " vs " << c.A;
    }
}

// Sorting needs a strict weak order: with ties broken on a second level, a slip there shows as
// a broken transitivity somewhere in a mixed set.
TEST(StrCmpLogicalW, IsAConsistentOrderOverAMixedSet) {
    const std::vector<std::string> words = {
        "",
        "0",
        "00",
        "01",
        "1",
        "001",
        "a",
        "A",
        "a0",
        "a00",
        "a01",
        "a1",
        "a01b",
        "a1b",
        "a2",
        "a10",
        "a 1",
        "a-1",
        "ab",
        "\xC3\xA1",
        "\xC3\x81"
        "b",
        "\xC4\x85",
        "b",
        "B1",
        "item9",
        "item10",
        "Item010",
        "x\xFF",
        "\xD0\xB4",
        "\xD0\x94",
        "9z",
        "z9",
    };
    const auto cmp = [](const std::string& a, const std::string& b) {
        return Sign(StrCmpLogicalW(a, b));
    };
    for (const auto& a : words) {
        EXPECT_EQ(cmp(a, a), 0) << a;
        for (const auto& b : words) {
            ASSERT_EQ(cmp(a, b), -cmp(b, a)) << a << " / " << b;
            for (const auto& c : words) {
                if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
                    ASSERT_LE(cmp(a, c), 0) << a << " <= " << b << " <= " << c;
                }
            }
        }
    }
    std::vector<std::string> sorted = {"file10.txt", "File2.txt",  "file1.txt",
                                       "file01.txt", "file1a.txt", "file.txt"};
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return StrCmpLogicalW(a, b) < 0; });
    EXPECT_EQ(sorted, (std::vector<std::string>{"file.txt", "file01.txt", "file1.txt", "file1a.txt",
                                                "File2.txt", "file10.txt"}));
}
