#pragma once

#include "filter/TFieldMap.h"

#include <cstddef>
#include <string>
#include <string_view>

// The text rules of field-name completion in the filter box. Texts are UTF-8.
class TAutoComplete {
public:
    // The index, in map order, of the entry to select for the box's whole text, or -1 when
    // nothing is to be proposed: no map, fewer than 2 characters, a last character "=", or a
    // current token that no key contains.
    static int CanAutoComplete(const TFieldMap* map, std::string_view text);

    // The token completion works on: the text after the last space (the whole text when there
    // is none), without leading and trailing characters of codes 0 to 32, with a to z upper cased.
    static std::string CurrentToken(std::string_view text);

    // Whether some key contains `token` (a to z compared without case; `token` as CurrentToken
    // gives it), and the 0-based position of the first such key. An empty token is never found.
    static bool MapLocate(const TFieldMap& map, std::string_view token, int& index);

    // Where the entry goes: the byte offset after the last space of `text`, 0 when there is
    // none. The entry replaces everything from there to the end.
    static std::size_t ReplaceFrom(std::string_view text);
    // The box's text once `entry` has been accepted.
    static std::string AddFilter(std::string_view text, std::string_view entry);

    // Characters (code points) in a UTF-8 text.
    static std::size_t CharacterCount(std::string_view text);
};
