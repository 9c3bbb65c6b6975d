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

int TJSONnumberScan::Parts(const char* p, const char* end) noexcept {
    IntegerEnd = SkipDigits(p, end, Begin);
    FractionBegin = IntegerEnd;
    FractionEnd = IntegerEnd;
    if (IntegerEnd == p) {
        Fail(TJSONErrorKind::BadNumber, p);
        return -1;
    }
    int leadingZeros = 0;
    if (IntegerEnd < end && *IntegerEnd == '.') {
        const char* fraction = IntegerEnd + 1;
        const char* q = SkipDigits(fraction, end, Begin);
        if (q == fraction) {
            Fail(q == end ? TJSONErrorKind::UnexpectedEnd : TJSONErrorKind::BadNumber, q);
            return -1;
        }
        FractionBegin = fraction;
        FractionEnd = q;
        while (leadingZeros < 4 && fraction + leadingZeros < q && fraction[leadingZeros] == '0') {
            ++leadingZeros;
        }
    }
    return leadingZeros;
}

bool TJSONnumberScan::ReadSlowly(const char* begin, const char* end) noexcept {
    const char* p = begin;
    Begin = begin;
    Negative = *p == '-';
    Padded = false;
    if (*p == '+' || *p == '-') {
        if (++p == end) {
            return Fail(TJSONErrorKind::UnexpectedEnd, p);
        }
    }
    IntegerBegin = p;
    const int leadingZeros = Parts(p, end);
    if (leadingZeros < 0) {
        return false;
    }
    p = FractionEnd;
    const bool exponentFollows = p < end && (*p == 'e' || *p == 'E');
    Plain = IsPlain(begin, IntegerBegin, IntegerEnd - IntegerBegin, FractionEnd - FractionBegin,
                    FractionEnd, leadingZeros, Negative, exponentFollows);
    if (exponentFollows) {
        return ReadExponent(p, end);
    }
    Exponent = 0;
    // The leading digit's decimal exponent lies between -fractionDigits - 1 and intDigits - 1;
    // inside -301..300 the number is a normal double.
    Wide = IntegerEnd - IntegerBegin > 300 || FractionEnd - FractionBegin > 300;
    End = p;
    return true;
}

bool TJSONnumberScan::ReadExponent(const char* p, const char* end) noexcept {
    const long long intDigits = IntegerEnd - IntegerBegin;
    const long long fractionDigits = FractionEnd - FractionBegin;
    ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* exponentDigits = p;
    long long exponent = 0;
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
    // intDigits - 1 + exponent bounds the decimal exponent of the leading digit from above.
    if (intDigits + exponent > kLongDoubleDigits) {
        const char* from = *Begin == '+' ? Begin + 1 : Begin;
        long double wide = 0;
        const auto result = std::from_chars(from, p, wide);
        if (result.ec == std::errc::result_out_of_range) {
            // Out of range, and not by underflow, since the bound said it is large.
            return Fail(TJSONErrorKind::NumberOutOfRange, Begin);
        }
    }
    // The leading digit's decimal exponent lies between exponent - fractionDigits - 1 and
    // intDigits - 1 + exponent; inside -301..300 the number is a normal double.
    Wide = intDigits + exponent > 300 || exponent - fractionDigits < -300;
    Exponent = exponent;
    End = p;
    return true;
}
