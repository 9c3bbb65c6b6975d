/*
 * Folds text byte by byte through the char overload of Upper, so the result has the same length
 * and byte offsets.
 */
#include "filter/TAsciiCase.h"

void TAsciiCase::UpperInPlace(std::string& text) {
    for (char& c : text) {
        c = Upper(c);
    }
}

void TAsciiCase::UpperInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[i] = Upper(text[i]);
    }
}

std::string TAsciiCase::Upper(std::string_view text) {
    std::string out;
    UpperInto(text, out);
    return out;
}
