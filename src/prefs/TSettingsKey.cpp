/*
 * Builds the names under which values are stored. Split cuts a path at the delimiter and passes
 * each part through ElementName, while PropertyKey and SizedName only compose a name and leave
 * that cleaning to a later Split.
 */
#include "prefs/TSettingsKey.h"

namespace {

bool Allowed(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == ':' || c == '_';
}

bool StartsName(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':' || c == '_';
}

} // namespace

std::string TSettingsKey::ElementName(std::string_view name) {
    std::string result;
    result.reserve(name.size() + 1);
    // The "_" is added in front and replaces nothing: "1st" becomes "_1st", and " a" becomes
    // "__a", since its blank is replaced as well.
    if (name.empty() || !StartsName(name.front())) {
        result += '_';
    }
    for (char c : name) {
        result += Allowed(c) ? c : '_';
    }
    return result;
}

// Cutting comes before cleaning because ElementName would turn the delimiter into "_". An empty
// key, or one of delimiters alone, gives no names.
std::vector<std::string> TSettingsKey::Split(std::string_view key) {
    std::vector<std::string> names;
    while (!key.empty()) {
        const std::size_t end = key.find(kDelimiter);
        const std::string_view part = key.substr(0, end);
        if (!part.empty()) {
            names.push_back(ElementName(part));
        }
        if (end == std::string_view::npos) {
            break;
        }
        key.remove_prefix(end + 1);
    }
    return names;
}

std::string TSettingsKey::PropertyKey(std::string_view property) {
    std::string key(property);
    for (char& c : key) {
        if (c == '.') {
            c = '_';
        }
    }
    return key;
}

std::string TSettingsKey::SizedName(std::string_view base, int width, int height) {
    std::string name(base);
    name += '_';
    name += std::to_string(width);
    name += 'x';
    name += std::to_string(height);
    name += '_';
    return name;
}
