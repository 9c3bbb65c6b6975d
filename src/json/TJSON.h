#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "json/TJSONParseError.h"
#include "json/TJSONbase.h"

// A parsed document, reached through its root value; freeing the root frees the document.
using TJSONroot = std::unique_ptr<TJSONbase>;

// The lenient JSON text parser.
//
// Grammar: an optional UTF-8 byte-order mark, then one value; whatever follows the first
// complete value is not looked at. Bytes below 0x21 are blanks. Literals true, false, null in
// lower case. Numbers: optional "+" or "-", one or more digits (leading zeros allowed), an
// optional fraction ("." and one or more digits) and an optional exponent ("e" or "E",
// optional sign, one or more digits). Strings in double quotes with the escape step and the
// lenient UTF-8 decoding of TJSONtext. Arrays and objects: commas between elements are
// optional and one trailing comma is allowed; member names must be strings.
// Any rejection gives nil for the whole document. Nesting deeper than kMaxDepth arrays and
// objects is rejected too, so no input can exhaust the stack.
class TJSON {
public:
    static constexpr std::size_t kMaxDepth = 10000;

    // The root value, or nil. The document copies what it keeps from `text`. Never raises.
    // On nil, `error` (when given) says why and where, located in the text; running out of
    // memory is the kind OutOfMemory.
    static TJSONroot ParseText(std::string_view text, TJSONParseError* error = nullptr) noexcept;
    // The same, but the document takes `text` over and refers to it instead of copying.
    static TJSONroot ParseOwnedText(std::string&& text, TJSONParseError* error = nullptr) noexcept;
};
