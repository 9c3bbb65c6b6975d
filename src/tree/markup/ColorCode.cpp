/*
 * Turns the text of a colour code into a TColor, keeping no state between calls. ColorCodeToColor
 * picks one of three readers by the first characters: the name table, the pairs after "#", or the
 * integer reader. A bad name or bad pairs come back as nothing, while a bad integer becomes black,
 * so only the first two can tell a caller to keep its colour. The name table and the letter tests
 * share Upper, which is why case does not matter in any form.
 */
#include "tree/markup/ColorCode.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

struct TColorName {
    std::string_view Name;
    TColor Color;
};

// ColorFromName takes the first match, so a name should stand here once. ColorCodeToColor looks
// here only for texts starting with "cl", so an entry with another prefix could be found through
// ColorFromName alone. Role index 25 has no name: the list goes from 24 to 26.
constexpr std::array kColorNames{
    TColorName{"clBlack", RGBColor(0, 0, 0)},
    TColorName{"clMaroon", RGBColor(128, 0, 0)},
    TColorName{"clGreen", RGBColor(0, 128, 0)},
    TColorName{"clOlive", RGBColor(128, 128, 0)},
    TColorName{"clNavy", RGBColor(0, 0, 128)},
    TColorName{"clPurple", RGBColor(128, 0, 128)},
    TColorName{"clTeal", RGBColor(0, 128, 128)},
    TColorName{"clGray", RGBColor(128, 128, 128)},
    TColorName{"clSilver", RGBColor(192, 192, 192)},
    TColorName{"clRed", RGBColor(255, 0, 0)},
    TColorName{"clLime", RGBColor(0, 255, 0)},
    TColorName{"clYellow", RGBColor(255, 255, 0)},
    TColorName{"clBlue", RGBColor(0, 0, 255)},
    TColorName{"clFuchsia", RGBColor(255, 0, 255)},
    TColorName{"clAqua", RGBColor(0, 255, 255)},
    TColorName{"clWhite", RGBColor(255, 255, 255)},
    TColorName{"clMoneyGreen", RGBColor(192, 220, 192)},
    TColorName{"clSkyBlue", RGBColor(166, 202, 240)},
    TColorName{"clCream", RGBColor(255, 251, 240)},
    TColorName{"clMedGray", RGBColor(160, 160, 164)},
    TColorName{"clScrollBar", SystemColor(0)},
    TColorName{"clBackground", SystemColor(1)},
    TColorName{"clActiveCaption", SystemColor(2)},
    TColorName{"clInactiveCaption", SystemColor(3)},
    TColorName{"clMenu", SystemColor(4)},
    TColorName{"clWindow", SystemColor(5)},
    TColorName{"clWindowFrame", SystemColor(6)},
    TColorName{"clMenuText", SystemColor(7)},
    TColorName{"clWindowText", SystemColor(8)},
    TColorName{"clCaptionText", SystemColor(9)},
    TColorName{"clActiveBorder", SystemColor(10)},
    TColorName{"clInactiveBorder", SystemColor(11)},
    TColorName{"clAppWorkSpace", SystemColor(12)},
    TColorName{"clHighlight", SystemColor(13)},
    TColorName{"clHighlightText", SystemColor(14)},
    TColorName{"clBtnFace", SystemColor(15)},
    TColorName{"clBtnShadow", SystemColor(16)},
    TColorName{"clGrayText", SystemColor(17)},
    TColorName{"clBtnText", SystemColor(18)},
    TColorName{"clInactiveCaptionText", SystemColor(19)},
    TColorName{"clBtnHighlight", SystemColor(20)},
    TColorName{"cl3DDkShadow", SystemColor(21)},
    TColorName{"cl3DLight", SystemColor(22)},
    TColorName{"clInfoText", SystemColor(23)},
    TColorName{"clInfoBk", SystemColor(24)},
    TColorName{"clHotLight", SystemColor(26)},
    TColorName{"clGradientActiveCaption", SystemColor(27)},
    TColorName{"clGradientInactiveCaption", SystemColor(28)},
    TColorName{"clMenuHighlight", SystemColor(29)},
    TColorName{"clMenuBar", SystemColor(30)},
    TColorName{"clNone", clNone},
    TColorName{"clDefault", clDefault},
};

// Changes ASCII letters only and ignores the locale; bytes of multi-byte UTF-8 characters pass
// unchanged.
constexpr char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

// Gives 0 to 15, or -1 for any other character, which callers must test before using the result:
// "f" becomes "F" and then 15.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = Upper(c);
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Leading spaces, an optional sign, then decimal digits, or "$", "x" or "0x" and hexadecimal
// digits, and nothing after them. Decimal must fit a signed 32-bit value; hexadecimal may use
// all 32 bits (so "$FFFFFFFF" is -1).
std::optional<std::int32_t> ReadInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || Upper(text[i]) == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && Upper(text[i + 1]) == 'X') {
        hex = true;
        i += 2;
    }
    // No digit is left after the spaces, sign and prefix, so "", "-" and "$" fail instead of
    // reading as 0.
    if (i == text.size()) {
        return std::nullopt;
    }
    // The limit applies to the digits without their sign. Decimal 2147483648 therefore passes only
    // after a "-", as the lowest 32-bit value.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit =
            hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit arithmetic cannot wrap however long the digit run is.
        if (value > limit) {
            return std::nullopt;
        }
    }
    // The sign is applied in unsigned arithmetic, where negating 0x80000000 is defined and gives
    // 0x80000000 again, the pattern of -2147483648.
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

// Expects the caller to have checked the "#" at index 0. Pair k starts at index 1 + 2k: "#FF8000"
// gives 255, 128 and 0, which RGBColor packs as 0x0080FF, red lowest.
std::optional<TColor> ReadHashColor(std::string_view text) {
    if (text.size() < 7) {
        return std::nullopt;
    }
    int parts[3];
    for (int k = 0; k < 3; ++k) {
        const int hi = HexDigit(text[1 + 2 * k]);
        const int lo = HexDigit(text[2 + 2 * k]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        parts[k] = hi * 16 + lo;
    }
    return RGBColor(static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
                    static_cast<std::uint8_t>(parts[2]));
}

} // namespace

std::optional<TColor> ColorFromName(std::string_view name) {
    for (const TColorName& entry : kColorNames) {
        if (SameText(entry.Name, name)) {
            return entry.Color;
        }
    }
    return std::nullopt;
}

std::optional<TColor> ColorCodeToColor(std::string_view text) {
    if (text.empty()) {
        return RGBColor(0, 0, 0);
    }
    if (text.size() >= 2 && Upper(text[0]) == 'C' && Upper(text[1]) == 'L') {
        if (const auto named = ColorFromName(text)) {
            return named;
        }
        return std::nullopt; // an unknown name: read as an integer, which it never is
    }
    if (text.front() == '#') {
        return ReadHashColor(text);
    }
    // The number is taken in TColor's byte order, not that of "#RRGGBB": "255" is red and
    // "$FF0000" is blue. A space before "cl" or "#" also leads here and gives black.
    return ReadInteger(text).value_or(RGBColor(0, 0, 0));
}
