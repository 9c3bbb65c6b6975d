#pragma once

#include <cstdint>
#include <optional>

// A colour value in one of three forms:
//  - a fixed colour: red in the lowest byte, green in the second, blue in the third, high byte 0;
//  - a reference to a system colour role: negative, the role's index in the lowest byte
//    (the canonical form has the high byte 0xFF);
//  - one of the special values clNone and clDefault.
// Values are resolved to real colours only by a drawing surface, at drawing time, so a role
// reference always shows the desktop's current colour for that role.
using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}
constexpr std::uint8_t RedOf(TColor c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t GreenOf(TColor c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(TColor c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

constexpr TColor SystemColor(std::uint8_t roleIndex) {
    return static_cast<TColor>(0xFF000000u | roleIndex);
}
constexpr bool IsSystemColor(TColor c) {
    return c < 0;
}
constexpr std::uint8_t SystemColorIndex(TColor c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}

// The palette roles a surface knows how to draw. They are the toolkit-neutral counterpart of the
// desktop's colour roles; each surface maps them onto its own palette.
enum class TPaletteRole : std::uint8_t {
    Window,     // background of windows, menus and bars
    WindowText, // text on Window
    Base,       // background of lists, trees and edit boxes
    Text,       // text on Base
    Button,     // button faces and borders
    ButtonText, // text on Button
    Light,      // lightest bevel edge
    Midlight,   // between Button and Light
    Mid,        // between Button and Dark
    Dark,       // shadowed bevel edge
    Shadow,     // darkest edge
    Highlight,  // selection and active caption background
    HighlightedText,
    InactiveHighlight, // caption of an inactive window
    InactiveHighlightedText,
    DisabledText, // greyed-out text
    ToolTipBase,
    ToolTipText,
    Link, // hot-tracked items
};

// The palette role a system colour index stands for; nothing for an index the desktop has no
// role for (a surface draws such a reference black, as the desktop does for an unknown index).
constexpr std::optional<TPaletteRole> SystemColorRole(std::uint8_t index) {
    using R = TPaletteRole;
    switch (index) {
    case 0:
        return R::Button; // clScrollBar
    case 1:
        return R::Window; // clBackground (the desktop)
    case 2:
        return R::Highlight; // clActiveCaption
    case 3:
        return R::InactiveHighlight; // clInactiveCaption
    case 4:
        return R::Window; // clMenu
    case 5:
        return R::Base; // clWindow
    case 6:
        return R::Shadow; // clWindowFrame
    case 7:
        return R::WindowText; // clMenuText
    case 8:
        return R::Text; // clWindowText
    case 9:
        return R::HighlightedText; // clCaptionText
    case 10:
        return R::Button; // clActiveBorder
    case 11:
        return R::Button; // clInactiveBorder
    case 12:
        return R::Mid; // clAppWorkSpace
    case 13:
        return R::Highlight; // clHighlight
    case 14:
        return R::HighlightedText; // clHighlightText
    case 15:
        return R::Button; // clBtnFace
    case 16:
        return R::Dark; // clBtnShadow
    case 17:
        return R::DisabledText; // clGrayText
    case 18:
        return R::ButtonText; // clBtnText
    case 19:
        return R::InactiveHighlightedText; // clInactiveCaptionText
    case 20:
        return R::Light; // clBtnHighlight
    case 21:
        return R::Shadow; // cl3DDkShadow
    case 22:
        return R::Midlight; // cl3DLight
    case 23:
        return R::ToolTipText; // clInfoText
    case 24:
        return R::ToolTipBase; // clInfoBk
    case 26:
        return R::Link; // clHotLight
    case 27:
        return R::Highlight; // clGradientActiveCaption
    case 28:
        return R::InactiveHighlight; // clGradientInactiveCaption
    case 29:
        return R::Highlight; // clMenuHighlight
    case 30:
        return R::Window; // clMenuBar
    default:
        return std::nullopt;
    }
}
