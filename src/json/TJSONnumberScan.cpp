#include "json/TJSONnumberScan.h"

#include <charconv>

namespace {

// Decimal exponents at which a number may no longer fit a long double (its largest is about
// 1.19e4932); below it only the cheap check runs.
constexpr long long kLongDoubleDigits = 4931;

inline bool IsDigit(char c) noexcept {
    return static_cast<unsigned char>(c - '0') < 10;
}

} // namespace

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
    const char* digits = p;
    IntegerBegin = p;
    p = SkipDigits(p, end, begin);
    IntegerEnd = p;
    FractionBegin = p;
    FractionEnd = p;
    const long long intDigits = p - digits;
    if (intDigits == 0) {
        return Fail(TJSONErrorKind::BadNumber, p);
    }
    long long fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        p = SkipDigits(p, end, begin);
        if (p == fraction) {
            return Fail(p == end ? TJSONErrorKind::UnexpectedEnd : TJSONErrorKind::BadNumber, p);
        }
        FractionBegin = fraction;
        FractionEnd = p;
        fractionDigits = p - fraction;
    }
    // The plain form, told from the digit counts.
    Plain = false;
    if (*start != '+' && !(p < end && (*p == 'e' || *p == 'E'))) {
        const bool zero = *digits == '0';
        if (zero && intDigits > 1) {
            Plain = false; // a superfluous leading zero
        } else if (fractionDigits == 0) {
            Plain = zero ? *start != '-' : intDigits <= 15;
        } else if (p[-1] == '0') {
            Plain = false; // a trailing zero after the point
        } else if (zero) {
            const char* f = digits + 2;
            long long zeros = 0;
            while (zeros < 4 && f[zeros] == '0') {
                ++zeros;
            }
            Plain = zeros <= 3 && fractionDigits - zeros <= 15;
        } else {
            Plain = intDigits + fractionDigits <= 15;
        }
    }
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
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
