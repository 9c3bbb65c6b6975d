/*
 * Converts between stored texts and booleans, integers and groups of four integers. ReadInt is the
 * strict core: ReadBool tries it after the known words, and ReadPosition applies it to each part.
 * Unreadable text gives false or an empty optional and throws nothing of its own.
 */
#include "prefs/TSettingsValue.h"

#include <charconv>
#include <cstdlib>

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Only `text` is raised to capitals, so `upper` must already be in them; letters outside a-z are
// compared as they are.
bool SameLetters(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
        if (c != upper[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string_view TSettingsValue::BoolText(bool value) {
    return value ? "TRUE" : "FALSE";
}

bool TSettingsValue::ReadBool(std::string_view text) {
    const std::string_view t = Trim(text);
    for (std::string_view yes : {"TRUE", "YES", "Y"}) {
        if (SameLetters(t, yes)) {
            return true;
        }
    }
    for (std::string_view no : {"FALSE", "NO", "N"}) {
        if (SameLetters(t, no)) {
            return false;
        }
    }
    // Texts such as "0.5" or "99999999999" are no int and go on to the floating-point reading
    // below.
    if (const auto number = ReadInt(t)) {
        return *number != 0;
    }
    // A fraction or a long number still counts by its value.
    if (t.find_first_not_of("0123456789+-.eE") != std::string_view::npos) {
        return false; // "inf" and "nan" are words, not numbers, here
    }
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(t);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The whole text must be used up: "1e5" is true, but in "1e" the reading stops before the "e"
    // and the result is false.
    return !copy.empty() && end == copy.c_str() + copy.size() && value != 0;
}

std::optional<int> TSettingsValue::ReadInt(std::string_view text) {
    std::string_view t = Trim(text);
    // from_chars accepts a leading "-" but not a "+".
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars stops at the first character that does not fit, so the end is checked too: "12px"
    // gives nothing, and neither does 2147483648, which is out of range.
    if (t.empty() || error != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return value;
}

std::string TSettingsValue::IntText(int value) {
    return std::to_string(value);
}

// Parts keep their places: "10,,30" gives 10, empty, 30, empty. Anything after a fourth comma is
// ignored.
TSettingsValue::TPosition TSettingsValue::ReadPosition(std::string_view text) {
    TPosition position;
    for (std::size_t i = 0; i < position.size(); ++i) {
        const std::size_t comma = text.find(',');
        position[i] = ReadInt(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return position;
}

std::string TSettingsValue::PositionText(int a, int b, int c, int d) {
    return std::to_string(a) + ',' + std::to_string(b) + ',' + std::to_string(c) + ',' +
           std::to_string(d);
}
