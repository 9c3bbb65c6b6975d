/*
 * Maps indexes to language codes and back through one table; a code's position there is its index,
 * so reordering the table changes what a stored index means.
 */
#include "prefs/TLanguageChoice.h"

namespace {

constexpr std::string_view kCodes[TLanguageChoice::kCount] = {"en", "lt"};

} // namespace

std::string_view TLanguageChoice::Code(int index) {
    return index >= 0 && index < kCount ? kCodes[index] : kCodes[0];
}

int TLanguageChoice::IndexOf(std::string_view code) {
    for (int i = 0; i < kCount; ++i) {
        if (kCodes[i] == code) {
            return i;
        }
    }
    return -1;
}
