/*
 * Writes a tree of JSON values as one line, so that a test can compare a whole parse result with a
 * literal. Dump hands an empty string to DumpTo, which appends by the kind of the value and calls
 * itself for elements and members; strings and member names both go through DumpText.
 */
#pragma once

#include <cstdio>
#include <string>

#include "json/TJSONbase.h"
#include "json/TJSONboolean.h"
#include "json/TJSONlist.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobject.h"
#include "json/TJSONstring.h"

// A compact text of a value tree for comparing parse results: numbers with 17 digits, strings
// quoted with bytes outside printable ASCII as \xHH, "nil" for no value.
inline void DumpText(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, byte 0xE9 would be negative and print as FFFFFFE9 instead of E9.
        const auto b = static_cast<unsigned char>(c);
        // Quotes and backslashes become \x22 and \x5C, so a quote in the output always ends a text
        // and a backslash always begins an escape.
        if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    out += '"';
}

inline void DumpTo(std::string& out, const TJSONbase* value) {
    if (!value) {
        out += "nil";
        return;
    }
    switch (value->Kind()) {
    case jsNumber: {
        char buffer[40];
        // 17 significant digits tell any two doubles apart, while %g still writes 2.5 as 2.5.
        std::snprintf(buffer, sizeof buffer, "%.17g",
                      static_cast<const TJSONnumber*>(value)->Value());
        out += buffer;
        break;
    }
    case jsString:
        DumpText(out, static_cast<const TJSONstring*>(value)->Text());
        break;
    case jsBoolean:
        out += static_cast<const TJSONboolean*>(value)->Value() ? "true" : "false";
        break;
    case jsNull:
        out += "null";
        break;
    case jsList: {
        out += '[';
        const auto* list = static_cast<const TJSONlist*>(value);
        for (std::int32_t i = 0; i < list->Count(); ++i) {
            out += i ? "," : "";
            DumpTo(out, list->Items()[i]);
        }
        out += ']';
        break;
    }
    case jsObject: {
        out += '{';
        const auto* object = static_cast<const TJSONobject*>(value);
        // Goes by index, not by name, so repeated names show up: {"k":1,"k":2} keeps both members.
        for (std::int32_t i = 0; i < object->Count(); ++i) {
            out += i ? "," : "";
            DumpText(out, object->GetNameOf(i));
            out += ':';
            DumpTo(out, object->GetFieldByIndex(i));
        }
        out += '}';
        break;
    }
    default:
        out += "?";
    }
}

inline std::string Dump(const TJSONbase* value) {
    std::string out;
    DumpTo(out, value);
    return out;
}
