#include "json/TJSONvariant.h"

#include <charconv>
#include <cmath>

#include "json/EVariantTypeCast.h"

namespace {

// Strips control characters as well as spaces. The unsigned cast keeps UTF-8 bytes from 0x80 on
// from counting as blanks where char is signed.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

bool TextToDouble(std::string_view text, double& value) {
    text = Trimmed(text);
    // std::from_chars refuses a leading "+", so it is removed here; without the second test "+-5"
    // would then read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used, so "12abc" fails; from_chars also accepts "inf" and "nan",
    // which isfinite rejects.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace

double TJSONvariant::ToDouble() const {
    switch (Kind()) {
    case vkNull:
        return 0;
    case vkDouble:
        return AsDouble();
    case vkBoolean:
        return AsBoolean() ? 1 : 0;
    case vkInteger:
        return static_cast<double>(AsInteger());
    case vkText: {
        double value = 0;
        if (!TextToDouble(AsText(), value)) {
            throw EVariantTypeCast();
        }
        return value;
    }
    }
    throw EVariantTypeCast();
}

std::int64_t TJSONvariant::ToInteger() const {
    switch (Kind()) {
    case vkNull:
        return 0;
    case vkInteger:
        return AsInteger();
    case vkBoolean:
        return AsBoolean() ? 1 : 0;
    case vkDouble:
    case vkText: {
        // Text takes the same path, so "2.5" gives 2, and integers beyond 2^53 lose precision:
        // "9007199254740993" gives 9007199254740992.
        const double value = std::nearbyint(ToDouble()); // the default mode rounds half to even
        // The upper bound, 2^63, is itself out of range. The negated test also catches NaN, whose
        // cast would be undefined.
        if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) {
            throw EVariantTypeCast();
        }
        return static_cast<std::int64_t>(value);
    }
    }
    throw EVariantTypeCast();
}

bool TJSONvariant::ToBoolean() const {
    switch (Kind()) {
    case vkNull:
        return false;
    case vkBoolean:
        return AsBoolean();
    case vkDouble:
        return AsDouble() != 0;
    case vkInteger:
        return AsInteger() != 0;
    case vkText: {
        const std::string_view text = Trimmed(AsText());
        if (EqualsNoCase(text, "true")) {
            return true;
        }
        if (EqualsNoCase(text, "false")) {
            return false;
        }
        // "0.0" gives false and "0.5" true, while empty text raises.
        double value = 0;
        if (!TextToDouble(text, value)) {
            throw EVariantTypeCast();
        }
        return value != 0;
    }
    }
    throw EVariantTypeCast();
}

std::string TJSONvariant::ToText() const {
    switch (Kind()) {
    case vkNull:
        return "null";
    case vkText:
        return AsText();
    case vkBoolean:
        return AsBoolean() ? "True" : "False";
    case vkInteger:
        return std::to_string(AsInteger());
    case vkDouble: {
        // The shortest form of a double needs at most 24 characters, so the buffer suffices; 1.0
        // becomes "1".
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, AsDouble());
        return std::string(buffer, result.ptr);
    }
    }
    throw EVariantTypeCast();
}
