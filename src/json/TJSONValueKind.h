#pragma once

#include <cstdint>
#include <string_view>

// The type code of a JSON value, and of every node of the document tree: the parser's values,
// the node store's records and the program all use this one enumeration. The numbers are fixed
// (the command-line tool prints them and stored trees carry them).
enum TJSONValueKind : std::uint8_t {
    jsBase = 0,
    jsNumber = 1,
    jsString = 2,
    jsBoolean = 3,
    jsNull = 4,
    jsList = 5,
    jsObject = 6,
};

// The text of a type code ("jsBase" ... "jsObject"); empty for a number outside 0..6.
std::string_view TJSONValueKindName(TJSONValueKind kind) noexcept;
