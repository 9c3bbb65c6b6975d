#pragma once

#include <cstdint>
#include <cstring>

#include "json/TJSONParseError.h"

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
    bool Read(const char* begin, const char* end) noexcept;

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
    // The text is its own value text (TValueText::IsOwnValueText), seen from the digit counts.
    bool Plain = false;
    // The number may lie outside the normal range of double (then TJSONnumber::IsExtended
    // decides); false guarantees a normal double or zero.
    bool Wide = false;
    TJSONErrorKind Error = TJSONErrorKind::None;
    const char* ErrorAt = nullptr;
    int LeadingZeros = 0; // zeros right after the point, up to 4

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
    // IntegerEnd, FractionBegin, FractionEnd and LeadingZeros for the digits from `p` on.
    bool Parts(const char* p, const char* end) noexcept;
    bool SlowParts(const char* p, const char* end) noexcept;
    bool Fail(TJSONErrorKind kind, const char* at) noexcept {
        Error = kind;
        ErrorAt = at;
        return false;
    }
};
