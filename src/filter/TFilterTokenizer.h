#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a filter text into tokens. Characters with codes 0 to 32 separate tokens and are
// skipped. A token that begins with a double quote runs to its closing quote (or to the end of
// the text when there is none), a doubled quote inside standing for one; the enclosing quotes
// are dropped, so such a token may hold blanks. Any other token runs up to the next character
// with code 32 or below and keeps its quotes as typed. Linear in the text.
class TFilterTokenizer {
public:
    static std::vector<std::string> Tokenize(std::string_view text);
};
