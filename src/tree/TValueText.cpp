#include "tree/TValueText.h"

#include "json/TJSONbase.h"
#include "json/TJSONboolean.h"
#include "json/TJSONnumber.h"
#include "json/TJSONnumberScan.h"
#include "json/TJSONstring.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kDigits = 15;

// Writes the number 0.d1..dn x 10^e (n >= 1, d1 and dn not zero) in the fixed or scientific
// form of the value-text rule.
std::size_t Layout(bool negative, const char* digits, int n, int e, char* out) noexcept {
    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    if (e >= -3 && e <= 0) {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -e; ++i) {
            *p++ = '0';
        }
        std::memcpy(p, digits, static_cast<std::size_t>(n));
        p += n;
    } else if (e > 0 && e <= kDigits) {
        if (n <= e) {
            std::memcpy(p, digits, static_cast<std::size_t>(n));
            p += n;
            for (int i = n; i < e; ++i) {
                *p++ = '0';
            }
        } else {
            std::memcpy(p, digits, static_cast<std::size_t>(e));
            p += e;
            *p++ = '.';
            std::memcpy(p, digits + e, static_cast<std::size_t>(n - e));
            p += n - e;
        }
    } else {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, static_cast<std::size_t>(n - 1));
            p += n - 1;
        }
        *p++ = 'E';
        int x = e - 1;
        if (x < 0) {
            *p++ = '-';
            x = -x;
        }
        p = std::to_chars(p, p + 8, x).ptr;
    }
    return static_cast<std::size_t>(p - out);
}

// The digits of a conversion's exponent.
int Exponent(const char* p, const char* end) noexcept {
    int x = 0;
    for (; p < end; ++p) {
        x = x * 10 + (*p - '0');
    }
    return x;
}

// Rounds through the library's exact scientific conversion, then lays the digits out again.
template <typename TFloat> std::size_t Format(TFloat value, char* out) noexcept {
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    if (!std::isfinite(value)) {
        const std::string_view text = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
        std::memcpy(out, text.data(), text.size());
        return text.size();
    }
    // d.dddddddddddddde[+-]x: at most 1 + 1 + 1 + 14 + 2 + 5 bytes.
    char sci[40];
    const auto result =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, kDigits - 1);
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    char digits[kDigits];
    int n = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits[n++] = *p;
        }
    }
    ++p; // 'e'
    int exponent = 0;
    const bool negativeExponent = *p == '-';
    ++p; // the sign is always written
    exponent = Exponent(p, result.ptr);
    if (negativeExponent) {
        exponent = -exponent;
    }
    while (n > 1 && digits[n - 1] == '0') {
        --n;
    }
    return Layout(negative, digits, n, exponent + 1, out);
}

// Integers up to here are doubles exactly, and so are these powers of ten.
constexpr std::uint64_t kExactInteger = 9007199254740992ull; // 2^53
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double m nearest to w x 10^k (w at most 2^53, k from -22 to 22), one rounded operation
// away; `side` gets the sign of m - w x 10^k, which one fused multiply-add gives exactly.
inline double ScaledExactly(std::uint64_t w, int k, double& side) noexcept {
    const double wd = static_cast<double>(w);
    if (k >= 0) {
        const double m = wd * kExactTens[k];
        side = -std::fma(wd, kExactTens[k], -m);
        return m;
    }
    const double m = wd / kExactTens[-k];
    side = std::fma(m, kExactTens[-k], -wd);
    return m;
}

constexpr std::uint64_t kPowers[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};
constexpr int kTailDigits = 4;

// Eight ASCII digits as a number, the first (the lowest byte) the most significant.
inline std::uint64_t EightDigits(std::uint64_t v) noexcept {
    v -= 0x3030303030303030ull;
    v = v * 10 + (v >> 8); // pairs of digits in every other byte
    return (((v & 0x000000FF000000FFull) * 0x000F424000000064ull) +
            (((v >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
           32;
}

// The `count` (1 to 8) digits at `p` as a number. Eight bytes are read, within
// [floor, limit) (readable memory), where they can be; byte by byte otherwise.
inline std::uint64_t FewDigits(const char* p, int count, const char* floor,
                               const char* limit) noexcept {
    std::uint64_t word = 0;
    if (limit - p >= 8) {
        std::memcpy(&word, p, 8);
        if (count == 8) {
            return EightDigits(word);
        }
        word <<= 8 * (8 - count);
    } else if (p - floor >= 8 - count) {
        std::memcpy(&word, p + count - 8, 8);
        if (count == 8) {
            return EightDigits(word);
        }
        word = (word >> 8 * (8 - count)) << 8 * (8 - count);
    } else {
        for (int i = 0; i < count; ++i) {
            word |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]))
                    << (8 * (8 - count + i));
        }
        if (count == 8) {
            return EightDigits(word);
        }
    }
    // '0' in the bytes before the digits.
    return EightDigits(word | (0x3030303030303030ull >> (8 * count)));
}

// The `count` (1 to kTailDigits) digits at `p` as a number, where at least kTailDigits
// digits end at `end`: one word of four bytes, those before the digits taken as '0'.
inline std::uint64_t TailDigits(const char* p, int count, const char* end) noexcept {
    static_assert(kTailDigits == 4);
    std::uint32_t word;
    if (end - p >= 4) {
        std::memcpy(&word, p, 4);
    } else {
        std::memcpy(&word, end - 4, 4);
        const unsigned before = 8 * static_cast<unsigned>(4 - count); // bits, below 32
        word = ((word >> before) << before) | (0x30303030u >> (32 - before));
    }
    word -= 0x30303030u;
    word = word * 10 + (word >> 8); // the first two digits in the low byte, the others in the third
    return (word & 0xFF) * 100 + ((word >> 16) & 0xFF);
}

// The significant digits of a number as two runs (before and after the point), read in order.
struct TRuns {
    const char* P;
    std::int64_t Left; // digits left in the current run
    const char* Next;
    std::int64_t NextCount;
    const char* Floor;
    const char* Limit;

    // `w` followed by the next `count` digits.
    std::uint64_t Take(int count, std::uint64_t w) noexcept {
        while (count > 0) {
            if (Left == 0) {
                P = Next;
                Left = NextCount;
                NextCount = 0;
            }
            int c = count < 8 ? count : 8;
            if (c > Left) {
                c = static_cast<int>(Left);
            }
            w = w * kPowers[c] + FewDigits(P, c, Floor, Limit);
            P += c;
            Left -= c;
            count -= c;
        }
        return w;
    }
};

// Eight ASCII digits of v (below 10^8), the most significant first.
inline void WriteEight(std::uint32_t v, char* out) noexcept {
    const std::uint64_t x = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
    // In each 32-bit lane the first two digits, then in its upper half the other two.
    const std::uint64_t hundreds = ((x * 5243) >> 19) & 0x0000007F0000007Full;
    const std::uint64_t pairs = hundreds | ((x - hundreds * 100) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
    const std::uint64_t digits = tens | ((pairs - tens * 10) << 8);
    const std::uint64_t ascii = digits + 0x3030303030303030ull;
    std::memcpy(out, &ascii, 8);
}

// Writes x (from -999 to 999) as an exponent: a "-" when negative, no leading zeros.
// May write one byte more, which the caller's room holds.
inline char* WriteExponent(char* p, int x) noexcept {
    // "00" to "99".
    static constexpr auto kPairs = [] {
        std::array<char, 200> pairs{};
        for (std::size_t i = 0; i < 100; ++i) {
            pairs[2 * i] = static_cast<char>('0' + i / 10);
            pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
        return pairs;
    }();
    *p = '-';
    p += x < 0 ? 1 : 0;
    auto u = static_cast<unsigned>(x < 0 ? -x : x);
    if (u < 100) {
        // Below 10 the pair's second digit, and the byte after it as scratch.
        const std::size_t one = u < 10 ? 1 : 0;
        std::memcpy(p, kPairs.data() + 2 * std::size_t{u} + one, 2);
        return p + 2 - one;
    }
    *p++ = static_cast<char>('0' + u / 100);
    std::memcpy(p, kPairs.data() + 2 * std::size_t{u % 100}, 2);
    return p + 2;
}

// Writes the number 0.d1..dn x 10^e, its n digits (d1 and dn not zero) at `src` (n <= 15,
// with 32 readable bytes from there), in the fixed or scientific form of the value-text rule,
// into `out` (kMaxNumber bytes); copies are whole words, the bytes past the result scratch.
std::size_t LayoutDigits(bool negative, const char* src, int n, int e, char* out) noexcept {
    char* p = out;
    *p = '-';
    p += negative ? 1 : 0;
    if (e >= -3 && e <= 0) {
        constexpr std::uint64_t kZeroPoint = 0x3030303030302E30ull; // "0.000000"
        std::memcpy(p, &kZeroPoint, 8);
        std::memcpy(p + 2 - e, src, 16);
        return static_cast<std::size_t>(p - out + 2 - e + n);
    }
    if (e > 0 && e <= kDigits) {
        std::memcpy(p, src, 16);
        if (n <= e) {
            constexpr std::uint64_t kZeros = 0x3030303030303030ull;
            std::memcpy(p + n, &kZeros, 8);
            std::memcpy(p + n + 8, &kZeros, 8);
            return static_cast<std::size_t>(p - out + e);
        }
        std::memcpy(p + e + 1, src + e, 16);
        p[e] = '.';
        return static_cast<std::size_t>(p - out + n + 1);
    }
    p[0] = src[0];
    if (n > 1) {
        p[1] = '.';
        std::memcpy(p + 2, src + 1, 16);
        p += n + 1;
    } else {
        ++p;
    }
    *p++ = 'E';
    p = WriteExponent(p, e - 1);
    return static_cast<std::size_t>(p - out);
}

// Copies `size` bytes (up to 24) in a few words, overlapping where they must, rather than by a
// call.
inline void CopyShort(char* out, const char* from, std::size_t size) noexcept {
    if (size >= 8) {
        std::uint64_t first;
        std::uint64_t middle;
        std::uint64_t last;
        std::memcpy(&first, from, 8);
        std::memcpy(&middle, from + (size >= 16 ? 8 : size - 8), 8);
        std::memcpy(&last, from + size - 8, 8);
        std::memcpy(out, &first, 8);
        std::memcpy(out + (size >= 16 ? 8 : size - 8), &middle, 8);
        std::memcpy(out + size - 8, &last, 8);
    } else if (size >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, from, 4);
        std::memcpy(&last, from + size - 4, 4);
        std::memcpy(out, &first, 4);
        std::memcpy(out + size - 4, &last, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = from[i];
        }
    }
}

// The value text of a number written d.ddd...e<x> with one digit before the point (not 0), at
// most 14 after it and the last of them not 0, where the value text is in the scientific form
// too (x from 15 on, or up to -5) and the number is a normal double (x from -307 to 307): as
// most writers print large and small numbers (6.47037e+25, 7.8472e-05). Such a number has at
// most 15 significant digits, which its double gives back, so the value text is its own text
// with "E" and the exponent written the short way, and the same decimal. Gives false for any
// other number.
bool ScientificText(const char* begin, const char* a, const char* intEnd, const char* b,
                    const char* fractionEnd, std::int64_t exponent, bool padded,
                    TValueText::TNumberText& out) noexcept {
    const bool form = intEnd - a == 1 && *a != '0' && fractionEnd - b <= kDigits - 1 &&
                      (b == fractionEnd || fractionEnd[-1] != '0') && *begin != '+';
    const bool scientific =
        (exponent >= kDigits && exponent <= 307) || (exponent <= -5 && exponent >= -307);
    if (!form || !scientific) {
        return false;
    }
    const auto size = static_cast<std::size_t>(fractionEnd - begin);
    if (padded) {
        // kMaxNumber bytes can be read from the number's start: copied whole.
        std::memcpy(out.Text, begin, TValueText::kMaxNumber);
    } else {
        CopyShort(out.Text, begin, size);
    }
    char* p = out.Text + size;
    *p++ = 'E';
    p = WriteExponent(p, static_cast<int>(exponent));
    out.Size = static_cast<unsigned char>(p - out.Text);
    out.Exact = true;
    return true;
}

bool RoundByNearestDouble(std::uint64_t head, std::uint64_t tail, int tailDigits, std::int64_t e,
                          bool& up) noexcept;

// RoundFixedText's rounding near the half, by the double: out of its way, which the other
// seven in eight take.
[[gnu::noinline]] bool RoundFixedNearHalf(const char* first, const char* a, const char* intEnd,
                                          const char* b, const char* tail, std::uint64_t tailValue,
                                          int tailDigits, const char* begin, const char* end,
                                          bool& up) noexcept {
    const bool zero = *a == '0';
    TRuns runs{first, zero ? tail - first : intEnd - a, b, zero ? 0 : tail - b, begin, end};
    const std::int64_t e = zero ? -(first - b) : intEnd - a;
    return RoundByNearestDouble(runs.Take(kDigits, 0), tailValue, tailDigits, e, up);
}

// The value text of a text in the fixed form with more than 15 significant digits (as most
// writers print doubles: -65.613616999999977, 0.10467505454999999), cut from the text itself:
// the value text then keeps the text's layout up to the 15th significant digit, rounded. It
// applies when that digit lies after the point, the text has no "+", no exponent and no
// superfluous leading zero, and it starts below 1E15 and from 0.0001 on, so that the value
// text is in the fixed form too with the same point; a carry through eight 9s or into the
// integer part, which may change that, is left to FromParts. Rounding is decided as in FromParts,
// with the first digit d1 bounding Head below (d1 + 1) x 10^14, and any digits beyond the tail
// counted as a unit of it; near the half by the double, as there, when the tail holds all the
// other digits. A zero written with a point (0.0) gives "0". Gives false where this does not
// decide.
bool RoundFixedText(const char* begin, const char* a, const char* intEnd, const char* b,
                    const char* fractionEnd, const char* end,
                    TValueText::TNumberText& out) noexcept {
    if (b == fractionEnd || fractionEnd != end || *begin == '+') {
        return false;
    }
    const char* first;     // the first significant digit
    std::ptrdiff_t before; // the digits after the point up to the 15th significant one
    if (*a == '0') {
        if (intEnd - a != 1) {
            return false;
        }
        first = b;
        while (first < fractionEnd && *first == '0' && first - b < 4) {
            ++first;
        }
        if (first == fractionEnd) {
            // Zero (0.0, as writers print it for a double that is): "0", which says the same
            // unless the zero is negative.
            out.Text[0] = '0';
            out.Size = 1;
            out.Exact = *begin != '-';
            return true;
        }
        if (first - b > 3 || *first == '0') {
            return false;
        }
        before = (first - b) + kDigits;
    } else {
        if (intEnd - a >= kDigits) {
            return false;
        }
        first = a;
        before = kDigits - (intEnd - a);
    }
    if (fractionEnd - b <= before) {
        return false; // no digit after the 15th
    }
    const char* const tail = b + before;
    const int tailDigits =
        fractionEnd - tail < kTailDigits ? static_cast<int>(fractionEnd - tail) : kTailDigits;
    const std::uint64_t tailValue = TailDigits(tail, tailDigits, fractionEnd);
    if (tailValue == 0) {
        return false; // zeros to tell from further digits
    }
    const std::uint64_t more = fractionEnd - tail > kTailDigits ? 1 : 0;
    const std::uint64_t scale = kPowers[tailDigits];
    const std::uint64_t bound = static_cast<std::uint64_t>(*first - '0' + 1) * kPowers[kDigits - 1];
    const std::uint64_t margin = (((bound + 2) * scale) >> 53) + 1;
    const std::uint64_t half = scale / 2;
    // Up or down comes in any order, so both are worked out without a branch on it.
    bool up = tailValue > half;
    if (tailValue + more + margin >= half && tailValue <= half + margin) {
        // Too near the half for the digits to decide (one in eight of the 17-digit texts
        // writers print): where the tail holds all the other digits, the double decides.
        if (more != 0) {
            return false;
        }
        if (!RoundFixedNearHalf(first, a, intEnd, b, tail, tailValue, tailDigits, begin, end, up)) {
            return false;
        }
    }
    // The text up to the 15th digit: at least 16 bytes (15 digits and the point).
    const std::size_t size = static_cast<std::size_t>(tail - begin);
    std::memcpy(out.Text, begin, 16);
    std::memcpy(out.Text + size - 16, tail - 16, 16);
    char* q = out.Text + size;
    // Up: the last digit that is not a 9 goes up by one and the 9s after it, become zeros,
    // are dropped. Down: the trailing zeros are dropped. The bytes are looked at in the input,
    // where out.Text holds the same: a load of bytes just stored in other widths waits for
    // the stores to retire.
    std::uint64_t word;
    std::memcpy(&word, tail - 8, 8);
    const std::uint64_t dropped =
        word ^ (0x3030303030303030ull + static_cast<std::uint64_t>(up) * 0x0909090909090909ull);
    if (dropped == 0) {
        if (up) {
            return false; // eight 9s or more: rare, left to FromParts
        }
        q -= 8;
        while (q[-1] == '0') {
            --q;
        }
    } else {
        q -= __builtin_clzll(dropped) >> 3;
    }
    if (begin[q - out.Text - 1] == '.') {
        if (up) {
            return false; // the carry reaches the integer part
        }
        --q;
    }
    q[-1] = static_cast<char>(q[-1] + (up ? 1 : 0));
    out.Size = static_cast<unsigned char>(q - out.Text);
    out.Exact = false;
    return true;
}

// The 15 digits in the 16 bytes at `a` with a point at `point` (1 to 14) as a number: the
// point's byte taken out of the two words, the last seven digits led by a '0'.
inline std::uint64_t FixedHead(const char* a, std::ptrdiff_t point) noexcept {
    std::uint64_t first;
    std::uint64_t second;
    std::memcpy(&first, a, 8);
    std::memcpy(&second, a + 8, 8);
    if (point < 8) {
        const std::uint64_t before = (std::uint64_t{1} << (8 * point)) - 1;
        first = (first & before) | ((first >> 8) & ~before) | (second << 56);
        second >>= 8;
    } else {
        const std::uint64_t before = (std::uint64_t{1} << (8 * (point - 8))) - 1;
        second = (second & before) | ((second >> 8) & ~before);
    }
    return EightDigits(first) * kPowers[7] + EightDigits((second << 8) | 0x30);
}

// RoundFixedText for the form most writers print doubles in (-65.613616999999977), a number
// with more text behind it (kMaxNumber readable bytes from its start): an integer part of 1 to
// 14 digits with no leading zero and 16 to 19 significant digits, no exponent. The 15 digits
// and the point then fill the 16 bytes from the integer part's start, the 1 to 4 digits after
// them are read in one word from the end, and the text is copied in whole words. Gives what
// RoundFixedText gives, or false (then RoundFixedText decides).
bool FixedLongText(const TJSONnumberScan& scan, TValueText::TNumberText& out) noexcept {
    const char* const begin = scan.Begin;
    const char* const a = scan.IntegerBegin;
    const char* const tail = a + kDigits + 1;
    const std::ptrdiff_t count = scan.FractionEnd - tail; // the digits after the 15th
    if (count < 1 || count > kTailDigits || *a == '0' || scan.IntegerEnd - a >= kDigits ||
        scan.FractionEnd != scan.End || *begin == '+') {
        return false;
    }
    // The last eight bytes hold the tail's digits at the top; '0's go before them.
    std::uint64_t ending;
    std::memcpy(&ending, scan.FractionEnd - 8, 8);
    const auto bits = static_cast<unsigned>(8 * count);
    std::uint64_t four = ((ending >> (64 - bits)) << (32 - bits)) | (0x30303030ull >> bits);
    four -= 0x30303030ull;
    four = four * 10 + (four >> 8); // the first two digits in the low byte, the others in the third
    const std::uint64_t tailValue = (four & 0xFF) * 100 + ((four >> 16) & 0xFF);
    if (tailValue == 0) {
        return false;
    }
    const std::uint64_t scale = kPowers[count];
    const std::uint64_t bound = static_cast<std::uint64_t>(*a - '0' + 1) * kPowers[kDigits - 1];
    const std::uint64_t margin = (((bound + 2) * scale) >> 53) + 1;
    const std::uint64_t half = scale / 2;
    bool up = tailValue > half;
    if (tailValue + margin >= half && tailValue <= half + margin &&
        !RoundByNearestDouble(FixedHead(a, scan.IntegerEnd - a), tailValue, static_cast<int>(count),
                              scan.IntegerEnd - a, up)) {
        return false;
    }
    // What to keep is read from the input, not from the text written: a load of bytes just
    // stored in other widths waits for the stores to retire. Up: the last digit that is not a
    // 9 goes up by one and the 9s after it, become zeros, are dropped. Down: the trailing
    // zeros are dropped.
    std::uint64_t digits;
    std::memcpy(&digits, tail - 8, 8);
    const std::uint64_t dropped =
        digits ^ (0x3030303030303030ull + static_cast<std::uint64_t>(up) * 0x0909090909090909ull);
    if (dropped == 0) {
        return false;
    }
    std::ptrdiff_t last = (tail - begin) - 1 - (__builtin_clzll(dropped) >> 3); // kept, last
    if (begin[last] == '.') {
        if (up) {
            return false;
        }
        --last;
    }
    static_assert(TValueText::kMaxNumber == 32);
#if defined(__SSE2__)
    // The text with its last kept byte raised, in two whole words: their bytes are then read
    // back at once as they were written.
    static constexpr char kOneAt32[64] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const __m128i raise = _mm_set1_epi8(up ? 1 : 0);
    const auto word = [&](std::ptrdiff_t at) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
        const __m128i one =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kOneAt32 + 32 + at - last));
        return _mm_add_epi8(text, _mm_and_si128(one, raise));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.Text), word(0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.Text + 16), word(16));
#else
    std::memcpy(out.Text, begin, 32);
    out.Text[last] = static_cast<char>(out.Text[last] + (up ? 1 : 0));
#endif
    out.Size = static_cast<unsigned char>(last + 1);
    out.Exact = false;
    return true;
}

// Rounds `head` (15 digits, the value being head.f x 10^(e - 15)) by the double of the text
// [begin, end) where the text's digits are too close to a half to decide: the half is
// M = W x 10^k with W = 10 head + 5 and k = e - 16. Where W < 2^53 and |k| <= 22 the double m
// nearest to M is one exact operation away, and the double d of the text lies on M's side of
// m's neighbours: d < m means d < M and d > m means d > M. Only d = m needs the side m lies
// on, which one fused multiply-add gives exactly. Gives false where this does not apply.
bool RoundNearHalf(std::uint64_t head, std::int64_t e, const char* begin, const char* end,
                   bool& up) noexcept {
    const std::int64_t k = e - (kDigits + 1);
    const std::uint64_t w = head * 10 + 5;
    if (w > kExactInteger || k < -22 || k > 22) {
        return false;
    }
    const char* const digits = *begin == '+' || *begin == '-' ? begin + 1 : begin;
    double d = 0; // the magnitude
    const auto result = std::from_chars(digits, end, d);
    if (result.ec != std::errc() || result.ptr != end) {
        return false;
    }
    double side; // the sign of m - M
    const double m = ScaledExactly(w, static_cast<int>(k), side);
    if (d != m) {
        up = d > m;
    } else if (side != 0) {
        up = side > 0;
    } else {
        up = (head & 1) != 0; // the double is the half itself: ties to even
    }
    return true;
}

using TWide = unsigned __int128;

// 5^q for q up to 27, the largest below 2^63.
constexpr std::array<std::uint64_t, 28> kFives = [] {
    std::array<std::uint64_t, 28> fives{};
    fives[0] = 1;
    for (std::size_t q = 1; q < fives.size(); ++q) {
        fives[q] = fives[q - 1] * 5;
    }
    return fives;
}();

int BitLength(TWide x) noexcept {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    const auto low = static_cast<std::uint64_t>(x);
    return high ? 128 - __builtin_clzll(high) : low ? 64 - __builtin_clzll(low) : 0;
}

// The sign of d x 10^k - q x 2^f, exactly, for d and q from 1 to below 2^64 and 2^56, k from
// -27 to 19: with 10^k = 5^k x 2^k both sides are integers of at most 128 bits once the power
// of two is moved to the side it shrinks, and a shift that would pass 128 bits means that side
// is the larger.
int CompareExactly(std::uint64_t d, int k, std::uint64_t q, int f) noexcept {
    TWide left = d;
    TWide right = q;
    if (k >= 0) {
        left *= kPowers[k]; // below 2^64 x 10^19 < 2^128
    } else {
        right *= kFives[static_cast<std::size_t>(-k)]; // below 2^56 x 5^27 < 2^119
        f -= k;
    }
    if (f >= 0) {
        if (BitLength(right) + f > 128) {
            return -1;
        }
        right <<= f;
    } else {
        if (BitLength(left) - f > 128) {
            return 1;
        }
        left <<= -f;
    }
    return left < right ? -1 : (left > right ? 1 : 0);
}

// The double nearest to d x 10^k (d from 10^15 to below 2^64, k from -22 to 19, so that it is
// a normal double far from both ends of the range), as its significand and binary exponent:
// an estimate within an ulp or two by one rounded operation, then moved to the neighbour
// while the number lies beyond the midpoint towards it (halfway: to the even significand).
bool NearestDouble(std::uint64_t d, int k, std::uint64_t& significand, int& exponent) noexcept {
    if (k < -22 || k > 19) {
        return false;
    }
    double estimate = static_cast<double>(d);
    estimate = k >= 0 ? estimate * kExactTens[k] : estimate / kExactTens[-k];
    auto bits = std::bit_cast<std::uint64_t>(estimate);
    constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
    for (int step = 0; step < 4; ++step) {
        significand = (bits & (kHidden - 1)) | kHidden;
        exponent = static_cast<int>(bits >> 52) - 1075;
        const bool odd = (significand & 1) != 0;
        // The midpoint above is m + 2^(exponent - 1), also where the next binade begins.
        const int above = CompareExactly(d, k, 2 * significand + 1, exponent - 1);
        if (above > 0 || (above == 0 && odd)) {
            ++bits;
            continue;
        }
        // The one below is half the smaller ulp away at the start of a binade.
        const bool first = significand == kHidden;
        const int below = first ? CompareExactly(d, k, 4 * significand - 1, exponent - 2)
                                : CompareExactly(d, k, 2 * significand - 1, exponent - 1);
        if (below < 0 || (below == 0 && !first && odd)) {
            --bits;
            continue;
        }
        return true;
    }
    return false;
}

// Whether the double d nearest to the number T = digits x 10^k (k from -22 to 19) lies above
// the half M = (10 head + 5) x 10^j of its 15 digits `head`, by the double m nearest to M rather
// than by d: where 10 head + 5 < 2^53 and j >= -22, one rounded operation gives m and one fused
// multiply-add the side of M it lies on. m is the double next to M on that side, so d lies
// above M where it is m or above (m > M), or above m (m < M), and which of two neighbouring
// doubles d is follows from comparing T with the midpoint between them exactly (on it, the even
// one). Where m is M itself, d = m rounds to even. Gives false outside that range.
bool RoundByHalfDouble(std::uint64_t head, std::uint64_t digits, int k, int j, bool& up) noexcept {
    const std::uint64_t w = head * 10 + 5;
    if (w >= kExactInteger || j < -22 || j > 22) {
        return false;
    }
    double side; // the sign of m - M
    const double m = ScaledExactly(w, j, side);
    constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
    const auto bits = std::bit_cast<std::uint64_t>(m);
    const std::uint64_t significand = (bits & (kHidden - 1)) | kHidden;
    const int exponent = static_cast<int>(bits >> 52) - 1075;
    const bool odd = (significand & 1) != 0;
    // T against the midpoint between m and the double above (which is even where m is odd).
    const auto upper = [&] { return CompareExactly(digits, k, 2 * significand + 1, exponent - 1); };
    // T against the midpoint between m and the double below, half the smaller ulp away at the
    // start of a binade (where m is even).
    const auto lower = [&] {
        return significand == kHidden
                   ? CompareExactly(digits, k, 4 * significand - 1, exponent - 2)
                   : CompareExactly(digits, k, 2 * significand - 1, exponent - 1);
    };
    if (side < 0) {
        const int c = upper();
        up = c > 0 || (c == 0 && odd);
    } else if (side > 0) {
        const int c = lower();
        up = c > 0 || (c == 0 && !odd);
    } else if (const int c = upper(); c > 0 || (c == 0 && odd)) {
        up = true;
    } else if (const int below = lower(); below < 0 || (below == 0 && odd)) {
        up = false;
    } else {
        up = (head & 1) != 0; // the double is the half itself: ties to even
    }
    return true;
}

// Rounds `head` (15 digits) followed by the `tailDigits` digits of `tail` (all the number's
// other digits), the value being 0.head tail x 10^e, by its exact double: by the double next to
// the half where that applies; otherwise the double d nearest to the number is found by exact
// comparisons, then compared with the half M = (10 head + 5) x 10^(e - 16) exactly (on M
// itself, ties to even). Gives false outside the ranges where every step is exact.
bool RoundByNearestDouble(std::uint64_t head, std::uint64_t tail, int tailDigits, std::int64_t e,
                          bool& up) noexcept {
    const std::int64_t k = e - (kDigits + tailDigits);
    const std::int64_t halfExponent = e - (kDigits + 1);
    if (k < -22 || halfExponent > 19) {
        return false;
    }
    const std::uint64_t digits = head * kPowers[tailDigits] + tail;
    if (RoundByHalfDouble(head, digits, static_cast<int>(k), static_cast<int>(halfExponent), up)) {
        return true;
    }
    std::uint64_t significand;
    int exponent;
    if (!NearestDouble(digits, static_cast<int>(k), significand, exponent)) {
        return false;
    }
    const int side =
        CompareExactly(head * 10 + 5, static_cast<int>(halfExponent), significand, exponent);
    up = side < 0 || (side == 0 && (head & 1) != 0); // side: the half against the double
    return true;
}

// Lays out `value`, n digits (n up to 15; at 15, trailing zeros are dropped), as the number
// 0.value x 10^e by the value-text rule.
void LayoutValue(bool negative, std::uint64_t value, int n, std::int64_t e,
                 TValueText::TNumberText& out) noexcept {
    char digits[48];
    WriteEight(static_cast<std::uint32_t>(value / 100000000), digits);
    WriteEight(static_cast<std::uint32_t>(value % 100000000), digits + 8);
    const char* const first = digits + 16 - n; // value has n digits
    if (n == kDigits) {
        // The trailing zeros a round-up left (the '0' bytes are zero after the xor).
        std::uint64_t low;
        std::memcpy(&low, digits + 8, 8);
        low ^= 0x3030303030303030ull;
        if (low) {
            n -= __builtin_clzll(low) >> 3;
        } else {
            std::uint64_t high;
            std::memcpy(&high, digits, 8);
            high ^= 0x3030303030303030ull;
            n -= 8 + (__builtin_clzll(high) >> 3);
        }
    }
    out.Size =
        static_cast<unsigned char>(LayoutDigits(negative, first, n, static_cast<int>(e), out.Text));
}

// The value text of an integer of 16 digits, the first from 1 to 8: below 2^53, so the integer
// is its own double and its 16th digit alone decides (a 5 ties to even). The text is
// d1.d2...d15E15 cut from the integer's digits, the 15th raised by one for a round-up with the
// 9s before it, become zeros, and any trailing zeros dropped; Exact where the 16th digit is 0.
// Gives false for a round-up through eight 9s, or a round-down over eight zeros, before the
// 16th digit (left to the general way).
bool SixteenDigitText(bool negative, const char* a, TValueText::TNumberText& out) noexcept {
    const int last = a[kDigits] - '0';
    const bool up = last > 5 || (last == 5 && ((a[kDigits - 1] - '0') & 1) != 0);
    char* p = out.Text;
    *p = '-';
    p += negative ? 1 : 0;
    p[0] = a[0];
    p[1] = '.';
    std::memcpy(p + 2, a + 1, 8); // d2..d9
    std::memcpy(p + 8, a + 7, 8); // d8..d15
    std::uint64_t word;
    std::memcpy(&word, p + 8, 8);
    const std::uint64_t dropped =
        word ^ (0x3030303030303030ull + static_cast<std::uint64_t>(up) * 0x0909090909090909ull);
    if (dropped == 0) {
        return false;
    }
    char* q = p + 16 - (__builtin_clzll(dropped) >> 3);
    q[-1] = static_cast<char>(q[-1] + (up ? 1 : 0));
    q[0] = 'E';
    q[1] = '1';
    q[2] = '5';
    out.Size = static_cast<unsigned char>(q + 3 - out.Text);
    out.Exact = last == 0;
    return true;
}

// The value text of an integer of 16 to 19 digits without leading zeros (identifiers, counts,
// nanoseconds), decided as in FromParts but with no digit to look for: the first 15 and the
// others, all of them (an integer below 2^53 is its own double). Such a number is 1E15 or more,
// so its value text is in the scientific form. Gives false where this does not decide.
bool RoundIntegerText(bool negative, const char* a, const char* intEnd, const char* floor,
                      const char* limit, TValueText::TNumberText& out) noexcept {
    const int n = static_cast<int>(intEnd - a);
    if (n <= kDigits || n > kDigits + kTailDigits || *a == '0') {
        return false;
    }
    std::uint64_t value =
        FewDigits(a, 8, floor, limit) * kPowers[7] + FewDigits(a + 8, 7, floor, limit);
    const int tailDigits = n - kDigits;
    const std::uint64_t tail = FewDigits(a + kDigits, tailDigits, floor, limit);
    std::int64_t e = n;
    if (tail == 0) {
        LayoutValue(negative, value, kDigits, e, out); // 15 digits and zeros: the same decimal
        out.Exact = true;
        return true;
    }
    const std::uint64_t scale = kPowers[tailDigits];
    const std::uint64_t half = scale / 2;
    const bool own = n == kDigits + 1 && value * 10 + tail <= kExactInteger;
    const std::uint64_t margin = own ? 0 : (((value + 2) * scale) >> 53) + 1;
    bool up = tail > half;
    if (tail + margin >= half && tail <= half + margin) {
        if (margin == 0) {
            up = (value & 1) != 0; // a half, ties to even
        } else if (!RoundByNearestDouble(value, tail, tailDigits, e, up)) {
            return false;
        }
    }
    value += up ? 1 : 0;
    int digits = kDigits;
    if (value == kPowers[kDigits]) {
        value = 1; // 999...9 became 1000...0
        digits = 1;
        ++e;
    }
    LayoutValue(negative, value, digits, e, out);
    out.Exact = false;
    return true;
}

// The value text of a number from its parts (a scan's) where FromParts' quick forms did not
// decide it, when its own digits decide it; gives false when only the double can (near a half,
// outside the normal range of double).
//
// Up to 15 significant digits: the double holds exactly that decimal to 15 digits, so the text
// is those digits laid out, and it is the same decimal (Exact).
//
// More: the double d of the text T is the nearest one, so |d - T| <= d x 2^-53, which in
// units u of the 15th digit is below B = (Head + 2) x 2^-53 u (less than 0.12 u), Head being
// the first 15 digits. Rounding d to 15 digits gives what rounding T gives unless T's part f
// after the 15th digit lies within B of a half; f is known from the next kTailDigits digits to
// less than one unit of the last of them. Where T is an integer below 2^53 the double is T
// itself and B is 0, and a half rounds to even. A round-up of 999...9 carries into a new
// leading digit. The value text then has at most 15 digits and the text more, so the two are
// other decimals (not Exact).
[[gnu::noinline]] bool GeneralParts(const TJSONnumberScan& scan,
                                    TValueText::TNumberText& out) noexcept {
    const bool negative = scan.Negative;
    const char* a = scan.IntegerBegin;
    const char* intEnd = scan.IntegerEnd;
    const char* b = scan.FractionBegin;
    const char* fractionEnd = scan.FractionEnd;
    const std::int64_t exponent = scan.Exponent;
    const char* const floor = scan.Begin;
    const char* const limit = scan.End;
    if (exponent == 0 && b == fractionEnd &&
        RoundIntegerText(negative, a, intEnd, floor, limit, out)) {
        return true;
    }
    while (a < intEnd && *a == '0') {
        ++a;
    }
    std::int64_t e = intEnd - a;
    if (a == intEnd) {
        const char* const fraction = b;
        while (b < fractionEnd && *b == '0') {
            ++b;
        }
        e = -(b - fraction);
    }
    while (fractionEnd > b && fractionEnd[-1] == '0') {
        --fractionEnd;
    }
    if (fractionEnd == b) {
        while (intEnd > a && intEnd[-1] == '0') {
            --intEnd;
        }
    }
    const std::int64_t total = (intEnd - a) + (fractionEnd - b);
    if (total == 0) {
        out.Text[0] = '0';
        out.Size = 1;
        out.Exact = !negative; // "-0" is negative zero, which "0" does not give back
        return true;
    }
    e += exponent;
    // 0.d x 10^e with e in this range lies between 1e-307 and 1e308.
    if (e < -306 || e > 308) {
        return false;
    }
    TRuns runs{a, intEnd - a, b, fractionEnd - b, floor, limit};
    std::uint64_t value;
    int n;
    if (total <= kDigits) {
        n = static_cast<int>(total);
        value = runs.Take(n, 0);
        out.Exact = true;
    } else {
        const std::uint64_t head = runs.Take(kDigits, 0);
        const int tailDigits =
            static_cast<int>(total < kDigits + kTailDigits ? total - kDigits : kTailDigits);
        const std::uint64_t tail = runs.Take(tailDigits, 0);
        const bool sticky = total > kDigits + kTailDigits;
        const std::uint64_t scale = kPowers[tailDigits];
        // All digits before the point and 16 of them: head and one more.
        const bool integer = total <= e && e == kDigits + 1 && head * 10 + tail <= kExactInteger;
        const std::uint64_t margin = integer ? 0 : (((head + 2) * scale) >> 53) + 1;
        const std::uint64_t high = tail + (sticky ? 1 : 0);
        const std::uint64_t half = scale / 2; // scale is even
        bool up;
        if (high + margin < half || (margin == 0 && sticky && high == half)) {
            up = false;
        } else if (tail > half + margin || (margin == 0 && sticky && tail == half)) {
            up = true;
        } else if (margin == 0 && tail == half) {
            up = (head & 1) != 0; // a half, ties to even
        } else if (!(!sticky && RoundByNearestDouble(head, tail, tailDigits, e, up)) &&
                   !RoundNearHalf(head, e, floor, limit, up)) {
            return false;
        }
        value = head + (up ? 1 : 0);
        n = kDigits;
        if (value == kPowers[kDigits]) {
            value = 1; // 999...9 became 1000...0
            n = 1;
            if (++e > 308) {
                return false;
            }
        }
        out.Exact = false;
    }
    LayoutValue(negative, value, n, e, out);
    return true;
}

// FromParts for the forms most documents hold, which the text's digits decide in a few steps
// (ScientificText, RoundFixedText, SixteenDigitText), and then the general way.
[[gnu::always_inline]] inline bool FromParts(const TJSONnumberScan& scan,
                                             TValueText::TNumberText& out) noexcept {
    if (scan.Exponent != 0) {
        if (ScientificText(scan.Begin, scan.IntegerBegin, scan.IntegerEnd, scan.FractionBegin,
                           scan.FractionEnd, scan.Exponent, scan.Padded, out)) {
            return true;
        }
    } else if (scan.FractionBegin != scan.FractionEnd) {
        if ((scan.Padded && FixedLongText(scan, out)) ||
            RoundFixedText(scan.Begin, scan.IntegerBegin, scan.IntegerEnd, scan.FractionBegin,
                           scan.FractionEnd, scan.End, out)) {
            return true;
        }
    } else if (scan.IntegerEnd - scan.IntegerBegin == kDigits + 1 &&
               static_cast<unsigned char>(*scan.IntegerBegin - '1') < 8 &&
               SixteenDigitText(scan.Negative, scan.IntegerBegin, out)) {
        return true;
    }
    return GeneralParts(scan, out);
}

// The number text of a normal double from its shortest round-trip digits. Up to 15 of them:
// the 15-digit text is those digits and gives the double back. More: no 15-digit text gives
// it back, and rounding the shortest digits to 15 equals rounding the exact value, because a
// rounding boundary between the two would itself be a shorter (or closer) round-trip text;
// only a shortest text that ends exactly on a boundary needs the exact conversion.
std::size_t FromShortest(double value, char* out, bool& exact) noexcept {
    char sci[40];
    const auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    char digits[20];
    int n = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits[n++] = *p;
        }
    }
    ++p;
    const bool negativeExponent = *p == '-';
    const int exponent = Exponent(p + 1, result.ptr);
    int e = (negativeExponent ? -exponent : exponent) + 1;
    exact = n <= kDigits;
    if (!exact) {
        bool up = digits[kDigits] > '5';
        if (digits[kDigits] == '5') {
            for (int i = kDigits + 1; i < n; ++i) {
                up = up || digits[i] != '0';
            }
            if (!up) {
                return Format(value, out);
            }
        }
        n = kDigits;
        if (up) {
            int i = n - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i--] = '0';
            }
            if (i < 0) {
                digits[0] = '1';
                ++e;
            } else {
                ++digits[i];
            }
        }
        while (n > 1 && digits[n - 1] == '0') {
            --n;
        }
    }
    return Layout(negative, digits, n, e, out);
}

// The decimal a number text of the JSON grammar denotes: its sign, whether it is zero, its
// significant digits (the first to the last that is not zero, a "." perhaps among them) and
// the decimal exponent e of 0.d1d2... x 10^e.
struct TDecimal {
    bool Negative = false;
    bool Zero = true;
    const char* First = nullptr;
    const char* Last = nullptr; // one past the last digit that is not zero
    std::int64_t Exponent = 0;
};

bool ReadDecimal(std::string_view text, TDecimal& d) noexcept {
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p < end && (*p == '+' || *p == '-')) {
        d.Negative = *p == '-';
        ++p;
    }
    const char* dot = nullptr;
    std::int64_t before = 0; // digits from the first significant one up to the point
    std::int64_t zeros = 0;  // zeros after the point before the first significant digit
    const char* digitsStart = p;
    for (; p < end; ++p) {
        if (*p == '.') {
            if (dot) {
                return false;
            }
            dot = p;
            continue;
        }
        if (*p < '0' || *p > '9') {
            break;
        }
        if (*p != '0') {
            if (!d.First) {
                d.First = p;
            }
            d.Last = p + 1;
        }
        if (d.First && !dot) {
            ++before;
        } else if (!d.First && dot) {
            ++zeros;
        }
    }
    if (p == digitsStart) {
        return false;
    }
    std::int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        if (p == end) {
            return false;
        }
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (exponent < 4000000000LL) {
                exponent = exponent * 10 + (*p - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    if (p != end) {
        return false;
    }
    d.Zero = d.First == nullptr;
    d.Exponent = (d.First && dot && d.First > dot ? -zeros : before) + exponent;
    return true;
}

// True when both texts denote exactly the same decimal number, the sign of zero included.
bool SameDecimal(std::string_view a, std::string_view b) noexcept {
    TDecimal x;
    TDecimal y;
    if (!ReadDecimal(a, x) || !ReadDecimal(b, y)) {
        return false;
    }
    if (x.Negative != y.Negative || x.Zero != y.Zero) {
        return false;
    }
    if (x.Zero) {
        return true;
    }
    if (x.Exponent != y.Exponent) {
        return false;
    }
    const char* p = x.First;
    const char* q = y.First;
    for (;;) {
        while (p < x.Last && *p == '.') {
            ++p;
        }
        while (q < y.Last && *q == '.') {
            ++q;
        }
        if (p == x.Last || q == y.Last) {
            return p == x.Last && q == y.Last;
        }
        if (*p++ != *q++) {
            return false;
        }
    }
}

} // namespace

bool TValueText::IsOwnValueText(std::string_view text) noexcept {
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    if (p < end && *p == '-') {
        ++p;
    }
    if (p == end) {
        return false;
    }
    std::ptrdiff_t significant;
    if (*p == '0') {
        // "0" itself (not "-0", negative zero), or 0.d..d with at most three zeros after the
        // point (0.0001 is the smallest fixed form).
        if (++p == end) {
            return text.size() == 1;
        }
        if (*p != '.') {
            return false;
        }
        const char* zeros = ++p;
        while (p < end && *p == '0') {
            ++p;
        }
        if (p - zeros > 3) {
            return false;
        }
        const char* first = p;
        while (p < end && digit(*p)) {
            ++p;
        }
        significant = p - first;
        if (significant == 0) {
            return false; // 0.0, 0.000: trailing zeros
        }
    } else {
        const char* first = p;
        // Integer digits all count: the "." comes after the e-th digit.
        while (p < end && digit(*p) && p - first < kDigits) {
            ++p;
        }
        significant = p - first;
        if (p == end) {
            return significant > 0;
        }
        if (significant == 0 || *p != '.') {
            return false; // also a 16th integer digit, or an exponent
        }
        const char* fraction = ++p;
        while (p < end && digit(*p) && significant < kDigits) {
            ++p;
            ++significant;
        }
        if (p == fraction) {
            return false;
        }
    }
    return p == end && significant <= kDigits && end[-1] != '0';
}

std::size_t TValueText::FormatNumber(double value, char* out) noexcept {
    return Format(value, out);
}

std::size_t TValueText::FormatNumber(long double value, char* out) noexcept {
    return Format(value, out);
}

std::string TValueText::Number(double value) {
    char text[kMaxNumber];
    return std::string(text, FormatNumber(value, text));
}

void TValueText::OfNumber(const TJSONnumber& number, TNumberText& out) noexcept {
    const std::string_view text = number.Text();
    if (number.HasPlainText()) {
        std::memcpy(out.Text, text.data(), text.size());
        out.Size = static_cast<unsigned char>(text.size());
        out.Exact = true;
        return;
    }
    Convert(number, out);
}

std::string_view TValueText::OfNumberText(std::string_view text, TNumberText& out) noexcept {
    TJSONnumberScan scan;
    if (!text.empty() && scan.Read(text.data(), text.data() + text.size()) &&
        scan.End == text.data() + text.size()) {
        return OfNumber(scan, out);
    }
    ConvertByDouble(text, out);
    return out.View();
}

void TValueText::Convert(const TJSONnumber& number, TNumberText& out) noexcept {
    if (number.Text().empty()) {
        // Made through the API: only the double, and no text a writer could take instead.
        ConvertDouble(number.Value(), out);
        out.Exact = false;
        return;
    }
    ConvertText(number.Text(), out);
}

void TValueText::ConvertText(std::string_view text, TNumberText& out) noexcept {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    TJSONnumberScan scan;
    if (!text.empty() && scan.Read(begin, end) && scan.End == end && FromParts(scan, out)) {
        return;
    }
    ConvertByDouble(text, out);
}

std::string_view TValueText::OfNumber(const TJSONnumberScan& scan, TNumberText& out) noexcept {
    const std::string_view text(scan.Begin, static_cast<std::size_t>(scan.End - scan.Begin));
    if (scan.Plain) {
        out.Exact = true;
        return text;
    }
    if (!FromParts(scan, out)) {
        ConvertByDouble(text, out);
    }
    return out.View();
}

void TValueText::ConvertByDouble(std::string_view text, TNumberText& out) noexcept {
    // The double decides; the document keeps only the text, so it is made once, here.
    const std::string_view digits = !text.empty() && text[0] == '+' ? text.substr(1) : text;
    const char* const end = digits.data() + digits.size();
    double value = 0;
    const auto result = std::from_chars(digits.data(), end, value);
    long double wide = 0;
    if (result.ec == std::errc::result_out_of_range &&
        std::from_chars(digits.data(), end, wide).ec == std::errc()) {
        // Beyond double, inside long double (1e400, 1e-400).
        out.Size = static_cast<unsigned char>(FormatNumber(wide, out.Text));
        out.Exact = true;
    } else {
        ConvertDouble(result.ec == std::errc() && result.ptr == end ? value
                                                                    : TJSONnumber::TextValue(text),
                      out);
    }
    // The writer writes the value text only where it is the same decimal as the text read, so
    // that a reader of the file gets the very number the document held (64-bit identifiers,
    // long fractions, 1e-5000 and -0 keep their digits; 1.50 and 1e5 become 1.5 and 100000).
    if (out.Exact) {
        out.Exact = SameDecimal(out.View(), text);
    }
}

void TValueText::ConvertDouble(double value, TNumberText& out) noexcept {
    std::size_t size = 0;
    if (std::fpclassify(value) == FP_NORMAL) {
        size = FromShortest(value, out.Text, out.Exact);
    } else {
        size = FormatNumber(value, out.Text);
        out.Exact = true;
    }
    out.Size = static_cast<unsigned char>(size);
}

std::string_view TValueText::OriginalNumber(const TJSONnumber& number, std::string& scratch) {
    return OriginalNumberText(number.Text(), scratch);
}

std::string_view TValueText::OriginalNumberText(std::string_view text, std::string& scratch) {
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    }
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t first = sign;
    while (first + 1 < text.size() && text[first] == '0' && text[first + 1] >= '0' &&
           text[first + 1] <= '9') {
        ++first;
    }
    if (first == sign) {
        return text;
    }
    if (sign == 0) {
        return text.substr(first);
    }
    scratch.clear();
    scratch += '-';
    scratch.append(text.substr(first));
    return scratch;
}

std::string_view TValueText::Of(const TJSONbase* value, TNumberText& number) noexcept {
    if (!value) {
        return kNull;
    }
    switch (value->Kind()) {
    case jsNumber: {
        const auto& parsed = *static_cast<const TJSONnumber*>(value);
        if (parsed.HasPlainText()) {
            number.Exact = true;
            return parsed.Text(); // no formatting and no check: the text is what the rule gives
        }
        Convert(parsed, number);
        return number.View();
    }
    case jsString:
        return static_cast<const TJSONstring*>(value)->Text();
    case jsBoolean:
        return Boolean(static_cast<const TJSONboolean*>(value)->Value());
    default:
        return kNull;
    }
}
