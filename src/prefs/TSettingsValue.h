#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// How the settings store writes and reads its values, which are all texts.
class TSettingsValue {
public:
    // "TRUE" or "FALSE".
    static std::string_view BoolText(bool value);

    // "TRUE", "YES", "Y" are true and "FALSE", "NO", "N" false, in any letter case; otherwise
    // a number is true when it is not zero, and any other text is false.
    static bool ReadBool(std::string_view text);

    // A decimal integer (optional sign, blanks around it allowed) that fits 32 bits.
    static std::optional<int> ReadInt(std::string_view text);
    static std::string IntText(int value);

    // Four integers separated by commas ("%d,%d,%d,%d"). A part that is missing or not an
    // integer is empty.
    using TPosition = std::array<std::optional<int>, 4>;
    static TPosition ReadPosition(std::string_view text);
    static std::string PositionText(int a, int b, int c, int d);
};
