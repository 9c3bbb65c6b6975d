/*
 * Checks how colour text becomes a TColor and how system colours map to palette roles. Text that
 * starts with "cl" is looked up as a name, text that starts with "#" is read as hex digits, and
 * the rest is read as an integer. The second test follows a name through the whole chain:
 * ColorFromName gives the reference, SystemColorIndex its index and SystemColorRole the role to
 * draw with.
 */
#include "tree/markup/ColorCode.h"

#include <gtest/gtest.h>

#include <optional>

TEST(ColorCode, ReadsNamesHashesAndIntegers) {
    // An empty optional means no colour could be read, which differs from black: an unknown name
    // or a bad hash fails, while a bad integer or empty text gives black.
    const std::optional<TColor> fail;
    const TColor black = RGBColor(0, 0, 0);
    struct TCase {
        const char* Text;
        std::optional<TColor> Expected;
    };
    // An integer holds red in its lowest byte, the reverse of the #RRGGBB order: 255 is red and
    // 16711680, or $FF0000, is blue. A system colour is $FF000000 plus its index, so index 17 is
    // $FF000011, which is -16777199 as a signed 32-bit value.
    const TCase cases[] = {
        {"", black},
        // names, any case
        {"CLBLUE", RGBColor(0, 0, 255)},
        {"clMoneyGreen", RGBColor(192, 220, 192)},
        {"clmedgray", RGBColor(160, 160, 164)},
        {"CLCREAM", RGBColor(255, 251, 240)},
        {"CLSCROLLBAR", SystemColor(0)},
        {"CLGRAYTEXT", SystemColor(17)},
        {"CL3DDKSHADOW", SystemColor(21)},
        {"CLHOTLIGHT", SystemColor(26)},
        {"CLMENUBAR", SystemColor(30)},
        {"CLNONE", clNone},
        {"CLDEFAULT", clDefault},
        {"CLFOO", fail},
        {"CL", fail},
        {"CLRED ", fail},
        // #RRGGBB
        {"#00FF00", RGBColor(0, 255, 0)},
        {"#FF0000", RGBColor(255, 0, 0)},
        {"#0000ff", RGBColor(0, 0, 255)},
        {"#102030XYZ", RGBColor(0x10, 0x20, 0x30)},
        {"#0F0", fail},
        {"#00FF0", fail},
        {"#GG0000", fail},
        {"# 0FF00", fail},
        {"#", fail},
        // integers are the colour value itself; anything else is black
        {"255", RGBColor(255, 0, 0)},
        {"16711680", RGBColor(0, 0, 255)},
        {"  65280", RGBColor(0, 255, 0)},
        {"$FF", RGBColor(255, 0, 0)},
        {"X10", 16},
        {"0X10", 16},
        {"0x10", 16},
        {"$FF000011", SystemColor(17)},
        {"-16777199", SystemColor(17)},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", black},
        {"$100000000", black},
        {"12 ", black},
        {"ABC", black},
        {" CLBLUE", black},
        {"$", black},
        {"-", black},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ColorCodeToColor(c.Text), c.Expected) << '"' << c.Text << '"';
    }
}

TEST(ColorCode, SystemColorReferencesMapToPaletteRoles) {
    EXPECT_TRUE(IsSystemColor(SystemColor(17)));
    EXPECT_EQ(SystemColorIndex(SystemColor(17)), 17);
    // clNone and clDefault can be read as names but are no palette references, so they must not
    // reach SystemColorIndex.
    EXPECT_FALSE(IsSystemColor(clNone));
    EXPECT_FALSE(IsSystemColor(clDefault));
    EXPECT_EQ(SystemColorRole(17), TPaletteRole::DisabledText);
    EXPECT_EQ(SystemColorRole(8), TPaletteRole::Text);
    EXPECT_EQ(SystemColorRole(5), TPaletteRole::Base);
    EXPECT_EQ(SystemColorRole(13), TPaletteRole::Highlight);
    // Index 25 has no role, and 31 lies just past clMenuBar, which is 30; both give an empty
    // optional.
    EXPECT_EQ(SystemColorRole(25), std::nullopt);
    EXPECT_EQ(SystemColorRole(31), std::nullopt);
    // every name of a role refers to a role the surfaces can draw
    for (const char* name : {"clScrollBar",
                             "clBackground",
                             "clActiveCaption",
                             "clInactiveCaption",
                             "clMenu",
                             "clWindow",
                             "clWindowFrame",
                             "clMenuText",
                             "clWindowText",
                             "clCaptionText",
                             "clActiveBorder",
                             "clInactiveBorder",
                             "clAppWorkSpace",
                             "clHighlight",
                             "clHighlightText",
                             "clBtnFace",
                             "clBtnShadow",
                             "clGrayText",
                             "clBtnText",
                             "clInactiveCaptionText",
                             "clBtnHighlight",
                             "cl3DDkShadow",
                             "cl3DLight",
                             "clInfoText",
                             "clInfoBk",
                             "clHotLight",
                             "clGradientActiveCaption",
                             "clGradientInactiveCaption",
                             "clMenuHighlight",
                             "clMenuBar"}) {
        const auto color = ColorFromName(name);
        // An assertion that stops the test is needed here, because the lines below dereference the
        // optional.
        ASSERT_TRUE(color.has_value()) << name;
        ASSERT_TRUE(IsSystemColor(*color)) << name;
        EXPECT_TRUE(SystemColorRole(SystemColorIndex(*color)).has_value()) << name;
    }
}
