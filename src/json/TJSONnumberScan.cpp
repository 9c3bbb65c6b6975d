#include "json/TJSONnumberScan.h"

#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Decimal exponents at which a number may no longer fit a long double (its largest is about
// 1.19e4932); below it only the cheap check runs.
constexpr long long kLongDoubleDigits = 4931;

inline bool IsDigit(char c) noexcept {
    return static_cast<unsigned char>(c - '0') < 10;
}

#if defined(__SSE2__)
// One bit per byte of the 32 at `p`: those that are not digits, and those that are '0'.
inline void Classify(const char* p, std::uint32_t& other, std::uint32_t& zeros) noexcept {
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    // A digit is a byte whose distance from '0', taken unsigned, is at most 9.
    const __m128i lowDistance = _mm_sub_epi8(low, zero);
    const __m128i highDistance = _mm_sub_epi8(high, zero);
    const auto digits = [&](__m128i distance) {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(distance, nine), distance)));
    };
    other = ~(digits(lowDistance) | (digits(highDistance) << 16));
    zeros = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
            (static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 16);
}
#endif

} // namespace

bool TJSONnumberScan::Parts(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
    // The usual number, its digits and point within 32 readable bytes, in one look.
    if (end - p >= 32) {
        std::uint32_t other;
        std::uint32_t zeros;
        Classify(p, other, zeros);
        const unsigned integer = other ? static_cast<unsigned>(__builtin_ctz(other)) : 32;
        if (integer == 0 || integer >= 30) {
            return SlowParts(p, end);
        }
        IntegerEnd = p + integer;
        FractionBegin = IntegerEnd;
        FractionEnd = IntegerEnd;
        LeadingZeros = 0;
        if (*IntegerEnd == '.') {
            const std::uint32_t rest = other >> (integer + 1);
            const unsigned fraction = rest ? static_cast<unsigned>(__builtin_ctz(rest)) : 32;
            if (fraction == 0 || fraction + integer + 1 >= 32) {
                return SlowParts(p, end);
            }
            FractionBegin = IntegerEnd + 1;
            FractionEnd = FractionBegin + fraction;
            const std::uint32_t leading = ~(zeros >> (integer + 1));
            const unsigned count = static_cast<unsigned>(__builtin_ctz(leading)); // leading != 0
            LeadingZeros = count < 4 ? static_cast<int>(count) : 4;
        }
        return true;
    }
#endif
    return SlowParts(p, end);
}

bool TJSONnumberScan::SlowParts(const char* p, const char* end) noexcept {
    IntegerEnd = SkipDigits(p, end, Begin);
    FractionBegin = IntegerEnd;
    FractionEnd = IntegerEnd;
    LeadingZeros = 0;
    if (IntegerEnd == p) {
        return Fail(TJSONErrorKind::BadNumber, p);
    }
    if (IntegerEnd < end && *IntegerEnd == '.') {
        const char* fraction = IntegerEnd + 1;
        const char* q = SkipDigits(fraction, end, Begin);
        if (q == fraction) {
            return Fail(q == end ? TJSONErrorKind::UnexpectedEnd : TJSONErrorKind::BadNumber, q);
        }
        FractionBegin = fraction;
        FractionEnd = q;
        while (LeadingZeros < 4 && fraction + LeadingZeros < q && fraction[LeadingZeros] == '0') {
            ++LeadingZeros;
        }
    }
    return true;
}

bool TJSONnumberScan::Read(const char* begin, const char* end) noexcept {
    const char* const start = begin;
    const char* p = begin;
    Begin = begin;
    Negative = *p == '-';
    if (*p == '+' || *p == '-') {
        if (++p == end) {
            return Fail(TJSONErrorKind::UnexpectedEnd, p);
        }
    }
    IntegerBegin = p;
    if (!Parts(p, end)) {
        return false;
    }
    const long long intDigits = IntegerEnd - IntegerBegin;
    const long long fractionDigits = FractionEnd - FractionBegin;
    p = FractionEnd;
    const bool exponentFollows = p < end && (*p == 'e' || *p == 'E');
    // The plain form, told from the digit counts (no branches: the forms come in any order).
    const bool zero = *IntegerBegin == '0';
    const bool plainInteger = fractionDigits == 0 && (zero ? !Negative : intDigits <= 15);
    const bool plainFraction = fractionDigits > 0 && p[-1] != '0' &&
                               (zero ? LeadingZeros <= 3 && fractionDigits - LeadingZeros <= 15
                                     : intDigits + fractionDigits <= 15);
    Plain = (*start != '+') & !exponentFollows & !(zero & (intDigits > 1)) &
            (plainInteger | plainFraction);
    long long exponent = 0;
    if (exponentFollows) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        const char* exponentDigits = p;
        while (p < end && IsDigit(*p)) {
            if (exponent < 1000000000LL) {
                exponent = exponent * 10 + (*p - '0');
            }
            ++p;
        }
        if (p == exponentDigits) {
            return Fail(p == end ? TJSONErrorKind::UnexpectedEnd : TJSONErrorKind::BadNumber, p);
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    // intDigits - 1 + exponent bounds the decimal exponent of the leading digit from above.
    if (intDigits + exponent > kLongDoubleDigits) {
        const char* from = *start == '+' ? start + 1 : start;
        long double wide = 0;
        const auto result = std::from_chars(from, p, wide);
        if (result.ec == std::errc::result_out_of_range) {
            // Out of range, and not by underflow, since the bound said it is large.
            return Fail(TJSONErrorKind::NumberOutOfRange, start);
        }
    }
    // The leading digit's decimal exponent lies between exponent - fractionDigits - 1 and
    // intDigits - 1 + exponent; inside -301..300 the number is a normal double.
    Wide = intDigits + exponent > 300 || exponent - fractionDigits < -300;
    Exponent = exponent;
    End = p;
    return true;
}
