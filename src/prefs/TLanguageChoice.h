#pragma once

#include <string_view>

// The interface languages the preferences offer, in the order of the language box.
class TLanguageChoice {
public:
    static constexpr int kCount = 2;

    // "en" for 0, "lt" for 1; any other index (a stored value out of range, or none) is "en".
    static std::string_view Code(int index);
    // The index of a code; -1 when it is not offered.
    static int IndexOf(std::string_view code);
};
