#pragma once

#include <string>
#include <string_view>

// Case folding as the filter and the completion do it: only the letters a to z fold; every
// other byte, UTF-8 sequences included, stays as it is and compares as it is.
class TAsciiCase {
public:
    static constexpr char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

    static void UpperInPlace(std::string& text);
    // `out` is overwritten; its capacity is kept, so a reused buffer allocates only when a
    // longer text than any before comes along.
    static void UpperInto(std::string_view text, std::string& out);
    static std::string Upper(std::string_view text);
};
