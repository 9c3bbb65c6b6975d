#include "filter/TFilterTokenizer.h"

namespace {

bool IsSeparator(char c) {
    // Code 0 separates as well: a text can only carry one from outside the box, and ending the
    // text there would silently drop whatever follows.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::vector<std::string> TFilterTokenizer::Tokenize(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipSeparators = [&] {
        while (i < n && IsSeparator(text[i])) {
            ++i;
        }
    };
    skipSeparators();
    while (i < n) {
        if (text[i] == '"') {
            std::string token;
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        token += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Copy the run up to the next quote in one step.
                std::size_t end = text.find('"', i);
                if (end == std::string_view::npos) {
                    end = n;
                }
                token.append(text.substr(i, end - i));
                i = end;
            }
            tokens.push_back(std::move(token));
        } else {
            const std::size_t start = i;
            while (i < n && !IsSeparator(text[i])) {
                ++i;
            }
            tokens.emplace_back(text.substr(start, i - start));
        }
        skipSeparators();
    }
    return tokens;
}
