#pragma once

#include <cstdint>

#include "json/TJSONParseError.h"

// Reads one number of the JSON grammar as the program's parsers accept it: a sign ("+" too),
// digits (leading zeros allowed), an optional "." with digits and an optional exponent. Every
// parser reads numbers through this, so a document gives the same numbers and the same faults
// whichever path reads it. Nothing is converted: the caller keeps the text and asks
// TValueText (or TJSONnumber::TextValue) for what it needs.
class TJSONnumberScan {
public:
    // Reads the number at `begin` (a sign or a digit; the caller has looked), not beyond `end`.
    // On success gives true and fills End, Plain and Wide. On a bad number gives false and fills
    // Error and ErrorAt (the first byte that could not be accepted, or the number's start when
    // it lies beyond the largest long double).
    bool Read(const char* begin, const char* end) noexcept;

    const char* End = nullptr; // one past the number's last byte
    // The text is its own value text (TValueText::IsOwnValueText), seen from the digit counts.
    bool Plain = false;
    // The number may lie outside the normal range of double (then TJSONnumber::IsExtended
    // decides); false guarantees a normal double or zero.
    bool Wide = false;
    TJSONErrorKind Error = TJSONErrorKind::None;
    const char* ErrorAt = nullptr;

private:
    bool Fail(TJSONErrorKind kind, const char* at) noexcept {
        Error = kind;
        ErrorAt = at;
        return false;
    }
};
