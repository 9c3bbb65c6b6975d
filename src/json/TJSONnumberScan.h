#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "json/TJSONParseError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Reads one number of the JSON grammar as the program's parsers accept it: a sign ("+" too),
// digits (leading zeros allowed), an optional "." with digits and an optional exponent. Every
// parser reads numbers through this, so a document gives the same numbers and the same faults
// whichever path reads it. Nothing is converted: the caller keeps the text and asks
// TValueText (or TJSONnumber::TextValue) for what it needs; TValueText::OfNumber takes the scan
// itself, so that the digits are not looked for twice.
class TJSONnumberScan {
public:
    // Reads the number at `begin` (a sign or a digit; the caller has looked), not beyond `end`.
    // On success gives true and fills the parts below. On a bad number gives false and fills
    // Error and ErrorAt (the first byte that could not be accepted, or the number's start when
    // it lies beyond the largest long double).
    [[gnu::always_inline]] bool Read(const char* begin, const char* end) noexcept {
#if defined(__SSE2__)
        // Most numbers of a document lie in one window of 32 bytes, its sign, digits and point
        // found in one look; the rest, and any fault, is read byte by byte.
        if (end - begin > kWindow && Window(begin)) {
            return true;
        }
#endif
        return ReadSlowly(begin, end);
    }

    const char* Begin = nullptr; // the number's first byte
    const char* End = nullptr;   // one past its last byte
    // The digits before the point, [IntegerBegin, IntegerEnd), and after it,
    // [FractionBegin, FractionEnd) (empty without a point).
    const char* IntegerBegin = nullptr;
    const char* IntegerEnd = nullptr;
    const char* FractionBegin = nullptr;
    const char* FractionEnd = nullptr;
    long long Exponent = 0; // the written exponent, held at +-1e9 beyond that
    bool Negative = false;
    // 32 bytes are readable from Begin on (more text follows the number).
    bool Padded = false;
    // The text is its own value text (TValueText::IsOwnValueText), seen from the digit counts.
    bool Plain = false;
    // The number may lie outside the normal range of double (then TJSONnumber::IsExtended
    // decides); false guarantees a normal double or zero.
    bool Wide = false;
    TJSONErrorKind Error = TJSONErrorKind::None;
    const char* ErrorAt = nullptr;

    // The end of the run of digits from `p` on, not beyond `end`, eight bytes at a time. A byte
    // is flagged when it is below '0' (the subtraction wraps) or above '9' (the addition
    // reaches the top bit); a carry or borrow only runs upwards from a byte that is not a digit,
    // so the lowest flag is exact. Fewer than eight bytes before `end` are read as the last
    // eight when those lie at or after `floor` (readable memory), the bytes before `p` shifted
    // out and the ones shifted in after `end` flagged.
    static const char* SkipDigits(const char* p, const char* end, const char* floor) noexcept {
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t other =
                ((word - 0x3030303030303030ull) | (word + 0x4646464646464646ull)) & highs;
            if (other) {
                return p + (__builtin_ctzll(other) >> 3);
            }
            p += 8;
        }
        if (p < end && end - floor >= 8) {
            std::uint64_t word;
            std::memcpy(&word, end - 8, 8);
            word >>= 8 * (p - (end - 8)); // at least one byte: p > end - 8
            const std::uint64_t other =
                ((word - 0x3030303030303030ull) | (word + 0x4646464646464646ull)) & highs;
            return p + (__builtin_ctzll(other) >> 3);
        }
        while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
            ++p;
        }
        return p;
    }

private:
    static constexpr std::ptrdiff_t kWindow = 32;

    // Whether the digit counts make the text its own value text: no "+", no exponent, no
    // superfluous leading zero, at most 15 significant digits, no trailing zero after the point
    // and from 0.0001 on (`leadingZeros`: the zeros right after the point, counted up to 4).
    // Without branches: the forms come in any order.
    // (A "?:" here became a branch that the mixed forms of a document mispredict.)
    static bool IsPlain(const char* start, const char* integerBegin, long long intDigits,
                        long long fractionDigits, const char* fractionEnd, int leadingZeros,
                        bool negative, bool exponentFollows) noexcept {
        const unsigned zero = *integerBegin == '0' ? 1u : 0u;
        // The significant digits: after the leading zeros of 0.000d..., else all of them.
        const long long significant =
            fractionDigits + intDigits - static_cast<long long>(zero) * (intDigits + leadingZeros);
        const unsigned integerForm = (fractionDigits == 0) & ((zero ^ 1u) | !negative);
        const unsigned fractionForm =
            (fractionDigits > 0) & (fractionEnd[-1] != '0') & ((zero ^ 1u) | (leadingZeros <= 3));
        return ((*start != '+') & !exponentFollows & !(zero & (intDigits > 1)) &
                (significant <= 15) & (integerForm | fractionForm)) != 0;
    }

#if defined(__SSE2__)
    // The whole of a number that lies in the 32 bytes at `begin` (33 bytes are readable from
    // there: the one after the window ends a run of 32 digits), with an exponent of up to three
    // digits; false (nothing decided) for anything else, a "+" or a fault.
    [[gnu::always_inline]] bool Window(const char* begin) noexcept {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + 16));
        // A digit moved to -128..-119 by the addition, where no other byte lands.
        const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
        const __m128i top = _mm_set1_epi8(-118);
        const auto mask = [](__m128i lowBytes, __m128i highBytes) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lowBytes))) |
                   (static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(highBytes)))
                    << 16);
        };
        const auto digitsOf = [&](__m128i bytes) {
            return _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), top);
        };
        const auto is = [](__m128i bytes, char c) {
            return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
        };
        // Bit 32 stands for the bytes beyond the window: a count that reaches it is not whole.
        const std::uint64_t other = ~mask(digitsOf(low), digitsOf(high)) & 0x1FFFFFFFFull;
        const std::uint64_t points = mask(is(low, '.'), is(high, '.'));
        const bool negative = *begin == '-';
        const unsigned sign = negative ? 1 : 0;
        // The end of the number is found from the masks alone, with no byte read at a place
        // found: the next number's place hangs on it, and the checks below can wait.
        const unsigned integer = static_cast<unsigned>(__builtin_ctzll(other >> sign)) + sign;
        const std::uint64_t point = points & (std::uint64_t{1} << integer);
        const unsigned fractionEnd =
            static_cast<unsigned>(__builtin_ctzll((other & ~point) >> integer)) + integer;
        if ((*begin == '+') | (integer == sign) | (fractionEnd >= 32) |
            ((point != 0) & (fractionEnd == integer + 1))) {
            return false; // a "+", a fault, or digits that run out of the window
        }
        const std::uint64_t zeros = mask(is(low, '0'), is(high, '0'));
        // The zeros right after the point: the byte after the fraction is no zero, so the
        // count stops within it.
        const int count = __builtin_ctzll(~(zeros >> (integer + 1)));
        // Masked, not chosen: a "?:" on the point became a branch that a document mixing
        // integers and decimals mispredicts.
        const int leadingZeros = (count < 4 ? count : 4) & -static_cast<int>(point != 0);
        Begin = begin;
        Negative = negative;
        Padded = true;
        IntegerBegin = begin + sign;
        IntegerEnd = begin + integer;
        FractionBegin = IntegerEnd + (point ? 1 : 0);
        FractionEnd = begin + fractionEnd;
        if ((begin[fractionEnd] | 0x20) != 'e') {
            Plain = IsPlain(begin, IntegerBegin, integer - sign, FractionEnd - FractionBegin,
                            FractionEnd, leadingZeros, negative, false);
            Exponent = 0;
            Wide = false;
            End = FractionEnd;
            return true;
        }
        // The exponent's digits end within the window, or the number is read again slowly.
        // Its sign is at most the 33rd byte, and the digits' run stops at the window's end
        // (every bit from 32 on stands for a byte beyond it).
        const char expSign = begin[fractionEnd + 1];
        const unsigned from = fractionEnd + 1 + (((expSign == '+') | (expSign == '-')) ? 1 : 0);
        const unsigned to =
            static_cast<unsigned>(__builtin_ctzll((other | ~0x1FFFFFFFFull) >> from)) + from;
        if (to - from - 1 >= 3 || to >= 32) {
            return false; // no digit, more than three, or beyond the window
        }
        // Up to three digits: the bytes after the last are read (within the window) and
        // weighed out.
        const int d0 = begin[from] - '0';
        const int d1 = begin[from + 1] - '0';
        const int d2 = begin[from + 2] - '0';
        const unsigned digits = to - from;
        const int magnitude = digits == 1   ? d0
                              : digits == 2 ? d0 * 10 + d1
                                            : d0 * 100 + d1 * 10 + d2;
        const long long exponent = expSign == '-' ? -magnitude : magnitude;
        // The leading digit's decimal exponent lies between exponent - fractionDigits - 1 and
        // intDigits - 1 + exponent; inside -301..300 the number is a normal double. Three
        // digits are far from the end of long double.
        Wide = (integer - sign) + exponent > 300 || exponent - (FractionEnd - FractionBegin) < -300;
        Exponent = exponent;
        Plain = false;
        End = begin + to;
        return true;
    }
#endif

    // Read for any number, near the end of the text, and for the faults.
    bool ReadSlowly(const char* begin, const char* end) noexcept;
    // The rest from the "e" or "E" at `p` on, the parts before it found.
    bool ReadExponent(const char* p, const char* end) noexcept;
    // IntegerEnd, FractionBegin and FractionEnd for the digits from `p` on; gives the zeros
    // right after the point, up to 4, or -1 on a fault.
    int Parts(const char* p, const char* end) noexcept;
    bool Fail(TJSONErrorKind kind, const char* at) noexcept {
        Error = kind;
        ErrorAt = at;
        return false;
    }
};
