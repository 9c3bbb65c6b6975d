#include "tree/TValueText.h"

#include "json/TJSONbase.h"
#include "json/TJSONboolean.h"
#include "json/TJSONnumber.h"
#include "json/TJSONstring.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// The significant digits of a number's text: when there are at most 15 and the value lies in
// the normal range of double, the double holds exactly that decimal to 15 digits, so the text
// is laid out from the digits without converting to a double at all, and it gives the double
// back. A zero is "0", exact unless it carries a "-". Gives false when neither holds.
bool LayoutFromText(std::string_view text, char* out, std::size_t& size, bool& exact) noexcept {
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    char digits[kDigits];
    int n = 0;            // significant digits kept, trailing zeros included
    int significant = 0;  // digits up to the last non-zero one
    std::int64_t e = 0;   // position of the decimal point after the first significant digit
    bool started = false; // a non-zero digit has been seen
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (*p != '0') {
            started = true;
        }
        if (started) {
            ++e;
            if (n == kDigits) {
                if (*p != '0') {
                    return false;
                }
            } else {
                digits[n++] = *p;
                if (*p != '0') {
                    significant = n;
                }
            }
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (!started) {
                if (*p == '0') {
                    --e;
                    continue;
                }
                started = true;
            }
            if (n == kDigits) {
                if (*p != '0') {
                    return false;
                }
            } else {
                digits[n++] = *p;
                if (*p != '0') {
                    significant = n;
                }
            }
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        std::int64_t x = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (x < 100000) {
                x = x * 10 + (*p - '0');
            }
        }
        e += negativeExponent ? -x : x;
    }
    if (p != end || text.empty()) {
        return false;
    }
    if (!started) {
        out[0] = '0';
        size = 1;
        exact = !negative; // "-0" is negative zero, which "0" does not give back
        return true;
    }
    // 0.d x 10^e with e in this range lies between 1e-307 and 1e308.
    if (e < -306 || e > 308) {
        return false;
    }
    size = Layout(negative, digits, significant, static_cast<int>(e), out);
    exact = true;
    return true;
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

// The number text of a text with more than 15 significant digits (most doubles as writers
// print them), rounded from its own digits when those after the 15th are clearly not a half.
// The double lies within 2^-53 of the text's value, which is less than 0.12 of a unit of the
// 15th digit, so there the double rounds to the same 15 digits. Exact says whether that text
// gives `value` (the double of the text) back; it is checked with one exact multiplication or
// division. Gives false where this does not decide; the caller converts the double then.
bool RoundLongText(std::string_view text, double value, char* out, std::size_t& size,
                   bool& exact) noexcept {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (std::fpclassify(value) != FP_NORMAL) {
        return false;
    }
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    char digits[kDigits];
    int n = 0;
    std::uint64_t head = 0; // the first 15 significant digits
    std::uint32_t tail = 0; // up to 4 digits after them
    int tailDigits = 0;
    bool sticky = false; // a non-zero digit after those
    std::int64_t e = 0;  // the value is 0.d1d2... x 10^e
    bool started = false;
    bool fraction = false;
    for (; p < end; ++p) {
        if (*p == '.' && !fraction) {
            fraction = true;
            continue;
        }
        const unsigned d = static_cast<unsigned char>(*p) - '0';
        if (d > 9) {
            break;
        }
        if (!started) {
            if (d == 0) {
                e -= fraction ? 1 : 0;
                continue;
            }
            started = true;
        }
        if (!fraction) {
            ++e;
        }
        if (n < kDigits) {
            digits[n++] = static_cast<char>('0' + d);
            head = head * 10 + d;
        } else if (tailDigits < 4) {
            tail = tail * 10 + d;
            ++tailDigits;
        } else if (d != 0) {
            sticky = true;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        std::int64_t x = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (x < 100000) {
                x = x * 10 + (*p - '0');
            }
        }
        e += negativeExponent ? -x : x;
    }
    if (p != end || n < kDigits || (tailDigits == 0 && !sticky)) {
        return false;
    }
    // The digits after the 15th as a fraction f of its unit: below 0.38 rounds down, above
    // 0.62 up; in between it is too close to a half to tell.
    std::uint32_t scale = 1;
    for (int i = 0; i < tailDigits; ++i) {
        scale *= 10;
    }
    bool up;
    if (tail + (sticky ? 1 : 0) <= scale * 38 / 100 && tail < scale * 38 / 100) {
        up = false;
    } else if (tail > scale * 62 / 100) {
        up = true;
    } else {
        return false;
    }
    if (up) {
        int i = n - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i--] = '0';
        }
        if (i < 0) {
            digits[0] = '1'; // 999...9 became 1000...0
            ++e;
            head = 100000000000000ull;
        } else {
            ++digits[i];
            ++head;
        }
    }
    if (e < -306 || e > 308) {
        return false;
    }
    // The 15-digit text is head x 10^(e - 15); head < 2^53, so with a power of ten that is
    // exact as a double, one operation gives the correctly rounded double of that text.
    const std::int64_t k = e - kDigits;
    double back;
    if (k >= 0 && k <= 22) {
        back = static_cast<double>(head) * kPowers[k];
    } else if (k < 0 && k >= -22) {
        back = static_cast<double>(head) / kPowers[-k];
    } else {
        return false;
    }
    if (negative) {
        back = -back;
    }
    int significant = n;
    while (significant > 1 && digits[significant - 1] == '0') {
        --significant;
    }
    size = Layout(negative, digits, significant, static_cast<int>(e), out);
    exact = std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(value);
    return true;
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

void TValueText::Convert(const TJSONnumber& number, TNumberText& out) noexcept {
    ConvertValue(number, out);
    // The writer writes the value text only where it is the same decimal as the text read, so
    // that a reader of the file gets the very number the document held (64-bit identifiers,
    // long fractions, 1e-5000 and -0 keep their digits; 1.50 and 1e5 become 1.5 and 100000).
    if (out.Exact) {
        out.Exact = SameDecimal(out.View(), number.Text());
    }
}

void TValueText::ConvertValue(const TJSONnumber& number, TNumberText& out) noexcept {
    std::size_t size = 0;
    if (number.IsExtended()) {
        size = FormatNumber(number.ExtendedValue(), out.Text);
        out.Exact = true;
        out.Size = static_cast<unsigned char>(size);
        return;
    }
    if (LayoutFromText(number.Text(), out.Text, size, out.Exact)) {
        out.Size = static_cast<unsigned char>(size);
        return;
    }
    // The document keeps only the text; the double is made once, here.
    const double value = number.Value();
    if (RoundLongText(number.Text(), value, out.Text, size, out.Exact)) {
        out.Size = static_cast<unsigned char>(size);
        return;
    }
    if (std::fpclassify(value) == FP_NORMAL) {
        size = FromShortest(value, out.Text, out.Exact);
    } else {
        size = FormatNumber(value, out.Text);
        out.Exact = true;
    }
    out.Size = static_cast<unsigned char>(size);
}

std::string_view TValueText::OriginalNumber(const TJSONnumber& number, std::string& scratch) {
    std::string_view text = number.Text();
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
