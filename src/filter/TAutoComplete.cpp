/*
 * Works out which field key to propose for the text in the filter box, and the text that results
 * when a key is accepted. CanAutoComplete cuts out the last token, upper cases it and looks for
 * the first key containing it; ReplaceFrom and AddFilter cut at the same last space. No state is
 * kept between calls.
 */
#include "filter/TAutoComplete.h"

#include "filter/TAsciiCase.h"

int TAutoComplete::CanAutoComplete(const TFieldMap* map, std::string_view text) {
    // The count test must come before back(), which is undefined on an empty text.
    if (map == nullptr || CharacterCount(text) < 2 || text.back() == '=') {
        return -1;
    }
    int index = -1;
    return MapLocate(*map, CurrentToken(text), index) ? index : -1;
}

std::string TAutoComplete::CurrentToken(std::string_view text) {
    const std::size_t space = text.rfind(' ');
    std::string_view token = space == std::string_view::npos ? text : text.substr(space + 1);
    while (!token.empty() && static_cast<unsigned char>(token.front()) <= 32) {
        token.remove_prefix(1);
    }
    while (!token.empty() && static_cast<unsigned char>(token.back()) <= 32) {
        token.remove_suffix(1);
    }
    return TAsciiCase::Upper(token);
}

bool TAutoComplete::MapLocate(const TFieldMap& map, std::string_view token, int& index) {
    index = -1;
    if (token.empty()) {
        return false;
    }
    std::string upperKey; // reused: no allocation per key once it is long enough
    int position = 0;
    for (const auto& entry : map) {
        TAsciiCase::UpperInto(entry.first, upperKey);
        // With keys "1.color" and "2.title", the token "TIT" gives index 1.
        if (upperKey.find(token) != std::string::npos) {
            index = position;
            return true;
        }
        ++position;
    }
    return false;
}

std::size_t TAutoComplete::ReplaceFrom(std::string_view text) {
    const std::size_t space = text.rfind(' ');
    // For "1.a 2.ti" the last space is at 3, so the entry goes in at 4.
    return space == std::string_view::npos ? 0 : space + 1;
}

std::string TAutoComplete::AddFilter(std::string_view text, std::string_view entry) {
    std::string result(text.substr(0, ReplaceFrom(text)));
    result.append(entry);
    return result;
}

std::size_t TAutoComplete::CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the top bits 10, so a two-byte character counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}
