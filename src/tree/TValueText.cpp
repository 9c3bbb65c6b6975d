#include "tree/TValueText.h"

#include "json/TJSONbase.h"
#include "json/TJSONboolean.h"
#include "json/TJSONnumber.h"
#include "json/TJSONstring.h"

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

// What one pass over a number text of the JSON grammar gives: the sign, the first 15
// significant digits, what follows them, and the decimal exponent e of 0.d1d2... x 10^e.
struct TDigits {
    bool Negative = false;
    bool Zero = true;       // no significant digit at all
    char Digits[kDigits];   // the first significant digits, zeros among them
    int Kept = 0;           // digits in Digits
    int Last = 0;           // position (from 1) of the last non-zero digit, over all digits
    std::uint64_t Head = 0; // Digits as a number
    std::uint32_t Tail = 0; // up to kTailDigits digits after the 15th
    int TailDigits = 0;
    bool Sticky = false; // a non-zero digit after those
    std::int64_t E = 0;
};

constexpr int kTailDigits = 4;

// Reads `text` into `d`; gives false when other bytes follow the number, or there is no text.
bool ScanDigits(std::string_view text, TDigits& d) noexcept {
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p < end && (*p == '+' || *p == '-')) {
        d.Negative = *p == '-';
        ++p;
    }
    int count = 0; // digits from the first significant one on
    const auto take = [&d, &count](unsigned v) {
        ++count;
        if (count <= kDigits) {
            d.Digits[count - 1] = static_cast<char>('0' + v);
            d.Head = d.Head * 10 + v;
        } else if (count <= kDigits + kTailDigits) {
            d.Tail = d.Tail * 10 + v;
            ++d.TailDigits;
        } else if (v != 0) {
            d.Sticky = true;
        }
        if (v != 0) {
            d.Last = count;
        }
    };
    std::int64_t e = 0;
    for (; p < end; ++p) {
        const unsigned v = static_cast<unsigned char>(*p) - '0';
        if (v > 9) {
            break;
        }
        if (count == 0 && v == 0) {
            continue; // a leading zero
        }
        take(v);
        ++e;
    }
    if (p < end && *p == '.') {
        for (++p; p < end; ++p) {
            const unsigned v = static_cast<unsigned char>(*p) - '0';
            if (v > 9) {
                break;
            }
            if (count == 0 && v == 0) {
                --e;
                continue;
            }
            take(v);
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
    d.Kept = count < kDigits ? count : kDigits;
    d.Zero = d.Last == 0;
    d.E = e;
    return p == end && !text.empty();
}

// The value text of a text whose value lies in the normal range of double, from its own
// digits, when they decide it; gives false when only the double can.
//
// Up to 15 significant digits: the double holds exactly that decimal to 15 digits, so the text
// is those digits laid out, and it is the same decimal (Exact).
//
// More: the double d of the text T is the nearest one, so |d - T| <= d x 2^-53, which in
// units u of the 15th digit is below B = (Head + 2) x 2^-53 u (less than 0.12 u). Rounding d to
// 15 digits gives what rounding T gives unless T's part f after the 15th digit lies within B of
// a half; digits beyond the tail only move f by less than one unit of the tail. Where T is an
// integer below 2^53 the double is T itself and B is 0, and a half rounds to even. A round-up
// of 999...9 carries into a new leading digit. The value text then has at most 15 digits and
// the text more, so the two are other decimals (not Exact).
bool RoundFromText(const TDigits& d, char* out, std::size_t& size, bool& exact) noexcept {
    // 0.d x 10^e with e in this range lies between 1e-307 and 1e308.
    if (d.E < -306 || d.E > 308) {
        return false;
    }
    char digits[kDigits];
    std::memcpy(digits, d.Digits, kDigits);
    int n = d.Kept;
    std::int64_t e = d.E;
    if (d.Last <= kDigits) {
        exact = true;
    } else {
        std::uint32_t scale = 1;
        for (int i = 0; i < d.TailDigits; ++i) {
            scale *= 10;
        }
        constexpr std::uint64_t kExactInteger = 9007199254740992ull; // 2^53
        const bool integer =
            d.Last <= e && e == kDigits + 1 && d.Head * 10 + d.Tail / (scale / 10) <= kExactInteger;
        const std::uint64_t margin = integer ? 0 : (((d.Head + 2) * scale) >> 53) + 1;
        // f lies in [Tail, Tail + 1) units of the tail, exactly Tail without Sticky.
        const std::uint64_t low = d.Tail;
        const std::uint64_t high = d.Tail + (d.Sticky ? 1 : 0);
        const std::uint64_t half = scale / 2; // scale is even
        bool up;
        if (high + margin < half || (margin == 0 && d.Sticky && high == half)) {
            up = false;
        } else if (low > half + margin || (margin == 0 && d.Sticky && low == half)) {
            up = true;
        } else if (margin == 0 && low == half) {
            up = (d.Head & 1) != 0; // a half, ties to even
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
                if (e > 308) {
                    return false;
                }
            } else {
                ++digits[i];
            }
        }
        exact = false;
    }
    while (n > 1 && digits[n - 1] == '0') {
        --n;
    }
    size = Layout(d.Negative, digits, n, static_cast<int>(e), out);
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
    if (IsOwnValueText(text)) {
        out.Exact = true;
        return text;
    }
    ConvertText(text, out);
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
    TDigits digits;
    if (ScanDigits(text, digits)) {
        if (digits.Zero) {
            out.Text[0] = '0';
            out.Size = 1;
            out.Exact = !digits.Negative; // "-0" is negative zero, which "0" does not give back
            return;
        }
        std::size_t size = 0;
        if (RoundFromText(digits, out.Text, size, out.Exact)) {
            out.Size = static_cast<unsigned char>(size);
            return;
        }
    }
    // The double decides; the document keeps only the text, so it is made once, here.
    const std::string_view unsigned_ = !text.empty() && text[0] == '+' ? text.substr(1) : text;
    double value = 0;
    long double wide = 0;
    const char* const end = unsigned_.data() + unsigned_.size();
    if (std::from_chars(unsigned_.data(), end, value).ec == std::errc::result_out_of_range &&
        std::from_chars(unsigned_.data(), end, wide).ec == std::errc()) {
        // Beyond double, inside long double (1e400, 1e-400).
        out.Size = static_cast<unsigned char>(FormatNumber(wide, out.Text));
        out.Exact = true;
    } else {
        ConvertDouble(TJSONnumber::TextValue(text), out);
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
