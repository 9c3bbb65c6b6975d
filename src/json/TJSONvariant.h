#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// The small tagged value the JSON values hand out and take in: null, a double, UTF-8 text, a
// Boolean or an integer.
//
// Conversions (used by SetValue and GetField):
//   to double   null 0, Boolean 1/0, integer as is, text parsed ("." decimal point, blanks
//               around allowed, leading "+" allowed), other text raises EVariantTypeCast;
//   to integer  doubles rounded half to even, out-of-range and non-finite values raise;
//   to Boolean  null false, numbers non-zero, text "true"/"false" (any case) or a number;
//   to text     null "null", Boolean "True"/"False", numbers in the shortest form that reads
//               back to the same double.
class TJSONvariant {
public:
    enum TKind : std::uint8_t { vkNull, vkDouble, vkText, vkBoolean, vkInteger };

    TJSONvariant() noexcept = default;
    TJSONvariant(std::nullptr_t) noexcept {}
    TJSONvariant(double value) noexcept : FValue(value) {}
    TJSONvariant(bool value) noexcept : FValue(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TJSONvariant(T value)
    noexcept : FValue(static_cast<std::int64_t>(value)) {}
    TJSONvariant(std::string value) noexcept : FValue(std::move(value)) {}
    TJSONvariant(std::string_view value) : FValue(std::string(value)) {}
    TJSONvariant(const char* value) : FValue(std::string(value)) {}

    TKind Kind() const noexcept { return static_cast<TKind>(FValue.index()); }
    bool IsNull() const noexcept { return Kind() == vkNull; }
    bool IsNumeric() const noexcept { return Kind() == vkDouble || Kind() == vkInteger; }
    bool IsText() const noexcept { return Kind() == vkText; }

    // Direct access; raises std::bad_variant_access for another kind.
    double AsDouble() const { return std::get<double>(FValue); }
    bool AsBoolean() const { return std::get<bool>(FValue); }
    std::int64_t AsInteger() const { return std::get<std::int64_t>(FValue); }
    const std::string& AsText() const { return std::get<std::string>(FValue); }

    double ToDouble() const;
    std::int64_t ToInteger() const;
    bool ToBoolean() const;
    std::string ToText() const;

    bool operator==(const TJSONvariant&) const = default;

private:
    std::variant<std::monostate, double, std::string, bool, std::int64_t> FValue;
};
