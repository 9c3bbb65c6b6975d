#pragma once

#include <string_view>

#include "json/TJSONbase.h"

// A JSON number. Starts at 0.
//
// The value is kept as a double; GetValue hands it out as one. A parsed number also keeps its
// original text (Text(), the bytes as written, a leading "+" included), so a writer can give
// back digits a double cannot hold (64-bit identifiers, long fractions).
// Range: a number beyond double but inside the range of long double (1e400) parses; its double
// is +-infinity (or 0 for tiny ones such as 1e-400), IsExtended() is true and ExtendedValue()
// gives the long double. A number beyond long double (1e99999) fails the whole parse; one
// below the smallest long double (1e-99999) is 0 and no failure.
class TJSONnumber : public TJSONbase {
public:
    TJSONnumber() noexcept : TJSONbase(jsNumber) {}
    explicit TJSONnumber(double value) noexcept : TJSONbase(jsNumber), FNumberValue(value) {}

    TJSONvariant GetValue() const override;            // a double variant
    void SetValue(const TJSONvariant& value) override; // the variant converted to double;
                                                       // the original text is dropped
    TJSONValueKind SelfType() const override { return ClassSelfType(); }
    std::string_view SelfTypeName() const override { return ClassSelfTypeName(); }
    static constexpr TJSONValueKind ClassSelfType() noexcept { return jsNumber; }
    static constexpr std::string_view ClassSelfTypeName() noexcept { return "jsNumber"; }

    double Value() const noexcept { return FNumberValue; }
    // The number as written in the parsed text; empty for a number made or set through the API.
    std::string_view Text() const noexcept { return {FText, FAux}; }
    bool IsExtended() const noexcept { return (FFlags & fExtended) != 0; }
    // The value read from the text at long double precision when there is a text; else Value().
    long double ExtendedValue() const noexcept;

private:
    friend class TJSONparser;
    TJSONnumber(TArenaTag, double value, const char* text, std::uint32_t size,
                bool extended) noexcept
        : TJSONbase(jsNumber, fArena | (extended ? fExtended : 0)), FNumberValue(value),
          FText(text) {
        FAux = size;
    }

    double FNumberValue = 0;
    const char* FText = nullptr;
};
