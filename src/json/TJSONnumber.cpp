#include "json/TJSONnumber.h"

#include <charconv>

#include "json/TJSONvariant.h"

TJSONvariant TJSONnumber::GetValue() const {
    return FNumberValue;
}

void TJSONnumber::SetValue(const TJSONvariant& value) {
    FNumberValue = value.ToDouble();
    FText = nullptr;
    FAux = 0;
    FFlags &= static_cast<std::uint8_t>(~fExtended);
}

long double TJSONnumber::ExtendedValue() const noexcept {
    std::string_view text = Text();
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    long double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc()) {
        return FNumberValue; // no text, or one below the smallest long double: the double is it
    }
    return value;
}
