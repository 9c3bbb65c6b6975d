/*
 * Fills values into message formats and supplies the shared host for callers that give none. Both
 * fillers copy the format in one pass and don't scan what they insert, so a file name that
 * contains "%s" comes through unchanged.
 */
#include "tree/TLoaderHost.h"

#include <charconv>

TLoaderHost& TLoaderHost::Default() {
    static TLoaderHost host;
    return host;
}

std::string TLoaderHost::FormatCount(std::string_view format, std::uint64_t count) {
    // The largest 64-bit count has 20 digits, so the conversion cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    std::string out;
    out.reserve(format.size() + 20);
    bool done = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (!done && format[i] == '%' && i + 1 < format.size() &&
            (format[i + 1] == 'D' || format[i + 1] == 'd')) {
            out.append(digits, end);
            ++i;
            done = true;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string TLoaderHost::FormatTexts(std::string_view format, std::string_view first,
                                     std::string_view second) {
    std::string out;
    out.reserve(format.size() + first.size() + second.size());
    int used = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A third "%s" is copied as it stands; with one text given, a second becomes empty.
        if (used < 2 && format[i] == '%' && i + 1 < format.size() &&
            (format[i + 1] == 's' || format[i + 1] == 'S')) {
            out.append(used == 0 ? first : second);
            ++i;
            ++used;
        } else {
            out += format[i];
        }
    }
    return out;
}
