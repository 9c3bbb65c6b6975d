#pragma once

#include <string_view>

#include "json/TJSONbase.h"

// A JSON number. Starts at 0.
//
// A parsed number keeps its original text (Text(), the bytes as written, a leading "+"
// included) and nothing else: Value() converts that text to the nearest double each time it is
// asked, so a writer can still give back digits a double cannot hold (64-bit identifiers, long
// fractions). A number made or set through the API holds a double and no text.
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

    double Value() const noexcept { return HasText() ? TextValue(Text()) : FNumberValue; }
    // The number as written in the parsed text; empty for a number made or set through the API.
    std::string_view Text() const noexcept {
        return HasText() ? std::string_view(FText, FAux) : std::string_view();
    }
    // True for a parsed number written in plain form: an integer or decimal of at most 15
    // significant digits from 0.0001 on and below 1E15, with no "+", no superfluous leading
    // zero, no trailing zero after the ".", no exponent, and not "-0". Such a text is exactly
    // what the 15-digit rule writes for its double, so readers can take it as it stands. The
    // parser sees it while it reads the digits.
    bool HasPlainText() const noexcept { return (FFlags & fPlain) != 0; }
    bool IsExtended() const noexcept;
    // The value read from the text at long double precision when there is a text; else Value().
    long double ExtendedValue() const noexcept;

    // The double of a number text of the JSON grammar (as Value() reads it).
    static double TextValue(std::string_view text) noexcept;

private:
    friend class TJSONparser;
    TJSONnumber(TArenaTag, const char* text, std::uint32_t size, bool wide, bool plain) noexcept
        : TJSONbase(jsNumber, fArena | fText | (wide ? fWide : 0) | (plain ? fPlain : 0)),
          FText(text) {
        FAux = size;
    }
    bool HasText() const noexcept { return (FFlags & fText) != 0; }

    union {
        double FNumberValue = 0;
        const char* FText; // when fText is set
    };
};
