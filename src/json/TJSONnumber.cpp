/*
 * Converts number text to double or long double, and lets SetValue replace the text with a double.
 * TextValue tries a cheap integer loop before std::from_chars. The text passes through Unsigned
 * first, because from_chars does not accept a leading "+".
 */
#include "json/TJSONnumber.h"

#include <charconv>

#include "json/TJSONvariant.h"

namespace {

std::string_view Unsigned(std::string_view text) noexcept {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

TJSONvariant TJSONnumber::GetValue() const {
    return Value();
}

void TJSONnumber::SetValue(const TJSONvariant& value) {
    // Converted before anything changes, so a throwing conversion leaves the number as it was.
    const double number = value.ToDouble();
    FFlags &= static_cast<std::uint8_t>(~(fText | fWide | fPlain));
    FAux = 0;
    FNumberValue = number;
}

double TJSONnumber::TextValue(std::string_view text) noexcept {
    text = Unsigned(text);
    const bool negative = !text.empty() && text.front() == '-';
    // Plain integers of up to 19 digits fit 64 bits, and that conversion rounds correctly.
    const std::size_t digits = text.size() - negative;
    // The length counts every character, so "1.5" enters too, stops at the point and falls through
    // to from_chars.
    if (digits > 0 && digits <= 19) {
        std::uint64_t mantissa = 0;
        std::size_t i = negative;
        for (; i < text.size(); ++i) {
            const unsigned d = static_cast<unsigned char>(text[i]) - '0';
            if (d > 9) {
                break;
            }
            mantissa = mantissa * 10 + d;
        }
        if (i == text.size()) {
            const double value = static_cast<double>(mantissa);
            // Negated as a double, so "-0" keeps its sign.
            return negative ? -value : value;
        }
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        long double wide = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), wide).ec == std::errc()) {
            return static_cast<double>(wide);
        }
        // Below the smallest long double (the parser rejects the other side).
        return negative ? -0.0 : 0.0;
    }
    return value;
}

bool TJSONnumber::IsExtended() const noexcept {
    // fWide only says the number may be out of range; without it the conversions below are spared.
    if (!HasText() || !(FFlags & fWide)) {
        return false;
    }
    const std::string_view text = Unsigned(Text());
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec !=
        std::errc::result_out_of_range) {
        return false;
    }
    long double wide = 0;
    return std::from_chars(text.data(), text.data() + text.size(), wide).ec == std::errc();
}

long double TJSONnumber::ExtendedValue() const noexcept {
    if (!HasText()) {
        return FNumberValue;
    }
    const std::string_view text = Unsigned(Text());
    long double value = 0;
    // Text below the smallest long double ends up here, and Value() gives its zero.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
        return Value();
    }
    return value;
}
