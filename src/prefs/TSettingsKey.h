#pragma once

#include <string>
#include <string_view>
#include <vector>

// Key names of the settings store. A key is a path of names separated by "\"; every name
// becomes the name of an XML element.
class TSettingsKey {
public:
    static constexpr char kDelimiter = '\\';

    // The element name for one name of a key: the letters A-Z and a-z, the digits, "-", "."
    // ":" and "_" stay; every other byte (white space and each byte of a non-ASCII character
    // included) becomes "_". A name that would not start an XML element (empty, or starting
    // with a digit, "-" or ".") gets a leading "_", so that the file stays well-formed.
    static std::string ElementName(std::string_view name);

    // The element names of a key's path; empty parts are dropped ("a\\\\b" is a, b).
    static std::vector<std::string> Split(std::string_view key);

    // A stored property "component.property" as its key name "component_property".
    static std::string PropertyKey(std::string_view property);

    // A placement key for one screen size: "NormPos" on 1920 by 1080 gives
    // "NormPos_1920x1080_" (the base followed by "(%dx%d)" with both brackets made "_").
    static std::string SizedName(std::string_view base, int width, int height);
};
