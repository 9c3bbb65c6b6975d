#include "tree/markup/StrCmpLogical.h"

#include "tree/markup/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// A character's first-level key: its class in the top byte, its weight below.
enum : std::uint32_t {
    kSpace = 0u << 24,
    kSymbol = 1u << 24,
    kNumber = 2u << 24,
    kLatinLetter = 3u << 24,
    kOtherLetter = 4u << 24,
};

// Base letters of U+00C0..U+017F: '*' a symbol, '#' a letter with no Latin base letter.
constexpr std::string_view kLatinBase =
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUY#S" // U+00C0..U+00DF
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUY#Y" // U+00E0..U+00FF
    "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIIIIIJJKKKLLLLLLLLLLNNNNNNNNNOOOOOOOO"
    "RRRRRRSSSSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS"; // U+0100..U+017F
static_assert(kLatinBase.size() == 0x180 - 0xC0);

// Simple case folding of the scripts a JSON document of ours is likely to hold.
constexpr char32_t Fold(char32_t c) {
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 32;
    }
    if (c >= 0x100 && c <= 0x17F) {
        const bool even = c % 2 == 0;
        if ((c <= 0x12F || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && even) {
            return c + 1;
        }
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && !even) {
            return c + 1;
        }
        if (c == 0x178) {
            return 0xFF;
        }
        if (c == 0x17F) {
            return 's';
        }
        return c;
    }
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return c + 32;
    }
    if (c == 0x3C2) {
        return 0x3C3; // final sigma
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 80;
    }
    return c;
}

constexpr std::uint32_t PrimaryKey(char32_t c) {
    if (c < 0x80) {
        if (c <= 0x20 || c == 0x7F) {
            return kSpace | c;
        }
        if (c >= 'a' && c <= 'z') {
            return kLatinLetter | (c - 32);
        }
        if (c >= 'A' && c <= 'Z') {
            return kLatinLetter | c;
        }
        return kSymbol | c;
    }
    if (c <= 0xA0) {
        return kSpace | c; // C1 controls and the no-break space
    }
    if (c < 0xC0) {
        return kSymbol | c;
    }
    if (c < 0x180) {
        const char base = kLatinBase[c - 0xC0];
        if (base == '*') {
            return kSymbol | c;
        }
        if (base != '#') {
            return kLatinLetter | static_cast<std::uint32_t>(base);
        }
    }
    return kOtherLetter | Fold(c); // below 2^24 even for the invalid-byte markers
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int Sign(std::uint64_t a, std::uint64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A digit run starting at s[i]: where it ends and where its significant digits start.
struct TDigitRun {
    std::size_t Significant;
    std::size_t End;
};

TDigitRun ScanDigits(std::string_view s, std::size_t i) {
    std::size_t end = i;
    while (end < s.size() && IsDigit(s[end])) {
        ++end;
    }
    std::size_t significant = i;
    while (significant < end && s[significant] == '0') {
        ++significant;
    }
    return {significant, end};
}

int ComparePrimary(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x == y && x < 0x80 && !IsDigit(a[i])) {
            ++i; // the common prefix of ASCII names costs no key
            ++j;
            continue;
        }
        const bool da = IsDigit(a[i]);
        const bool db = IsDigit(b[j]);
        if (da && db) {
            const TDigitRun ra = ScanDigits(a, i);
            const TDigitRun rb = ScanDigits(b, j);
            const std::size_t la = ra.End - ra.Significant;
            const std::size_t lb = rb.End - rb.Significant;
            if (la != lb) {
                return la < lb ? -1 : 1;
            }
            if (const int c =
                    std::memcmp(a.data() + ra.Significant, b.data() + rb.Significant, la)) {
                return c < 0 ? -1 : 1;
            }
            i = ra.End;
            j = rb.End;
            continue;
        }
        const std::uint32_t ka = da ? kNumber : PrimaryKey(Utf8Next(a, i));
        const std::uint32_t kb = db ? kNumber : PrimaryKey(Utf8Next(b, j));
        if (ka != kb) {
            return Sign(ka, kb);
        }
    }
    return Sign(a.size() - i == 0 ? 0 : 1, b.size() - j == 0 ? 0 : 1);
}

// Only reached for texts equal at the first level, so both walks see the same tokens.
int CompareSecondary(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const TDigitRun ra = ScanDigits(a, i);
            const TDigitRun rb = ScanDigits(b, j);
            if (ra.End - i != rb.End - j) {
                return ra.End - i > rb.End - j ? -1 : 1; // more leading zeros first
            }
            i = ra.End;
            j = rb.End;
            continue;
        }
        const char32_t ca = Fold(Utf8Next(a, i));
        const char32_t cb = Fold(Utf8Next(b, j));
        if (ca != cb) {
            return Sign(ca, cb);
        }
    }
    return Sign(a.size() - i == 0 ? 0 : 1, b.size() - j == 0 ? 0 : 1);
}

} // namespace

int StrCmpLogicalW(std::string_view a, std::string_view b) {
    if (const int c = ComparePrimary(a, b)) {
        return c;
    }
    return CompareSecondary(a, b);
}
