/*
 * Works through the geometry of the message box and the wait window in plain numbers, without a
 * screen or fonts. Font, screen and frame sizes go in through an input structure. The message
 * layout gets its text size from a callback, which is handed the widest line allowed and returns
 * the measured size; the wait layout gets its caption already measured. The expected values are
 * mostly written as sums, so a failure shows which part of the formula moved.
 */
#include "messages/TMsgLayout.h"
#include "messages/TWaitLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(TMsgLayoutTest, MulDivRoundsToNearest) {
    // Halves go away from zero, so 12.5 gives 13 and -12.5 gives -13. A zero divisor returns -1
    // instead of dividing.
    EXPECT_EQ(MulDiv(8, 6, 4), 12);
    EXPECT_EQ(MulDiv(10, 5, 4), 13); // 12.5
    EXPECT_EQ(MulDiv(10, 7, 4), 18); // 17.5
    EXPECT_EQ(MulDiv(8, 13, 8), 13);
    EXPECT_EQ(MulDiv(10, 3, 4), 8); // 7.5
    EXPECT_EQ(MulDiv(-10, 5, 4), -13);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

// The average character of 6 by 13 sets the spacing the tests expect: 8 * 6 / 4 = 12 across, 8 *
// 13 / 8 = 13 down, and 10 * 6 / 4 = 15 between icon and text.
TMsgLayoutInput Input(bool icon, int buttons) {
    TMsgLayoutInput in;
    in.AveChar = {6, 13};
    in.HasIcon = icon;
    in.ButtonCount = buttons;
    in.ButtonText = {50, 13};
    in.Screen = {1024, 768};
    return in;
}

TEST(TMsgLayoutTest, OneShortLineWithIconAndOneButton) {
    int measuredAt = -1;
    const TMsgLayout l = TMsgLayoutCalc::Layout(Input(true, 1), [&](int w) {
        measuredAt = w;
        return TMsgSize{110, 13};
    });
    EXPECT_EQ(l.HM, 12);
    EXPECT_EQ(l.VM, 13);
    EXPECT_EQ(l.HS, 15);
    // The label margin is 59: border, icon and gap. It is used on the right side as well, so the
    // text stays centred in the window.
    const int M = 12 + 32 + 15;
    EXPECT_EQ(l.LabelMargin, M);
    EXPECT_EQ(l.Icon, (TMsgRect{12, 13, 32, 32}));
    EXPECT_EQ(l.Label, (TMsgRect{M, 13, 110, 13}));
    // Half the screen less both margins: 512 - 118 = 394.
    EXPECT_EQ(measuredAt, 1024 / 2 - 2 * M);
    EXPECT_EQ(l.ButtonHeight, 25);
    EXPECT_EQ(l.ButtonWidth, 100);
    EXPECT_EQ(l.GroupWidth, 100);
    // 2M + max(text, group) by 32 + 2T + M.
    EXPECT_EQ(l.Client, (TMsgSize{2 * M + 110, 32 + 2 * 13 + M}));
    // The group is centred in the client width of 228: 114 - 50 = 64.
    EXPECT_EQ(l.ButtonLeft, std::vector<int>{(2 * M + 110) / 2 - 50});
    EXPECT_EQ(l.ButtonTop, 8);
    EXPECT_EQ(l.Position, (TMsgPoint{512 - (2 * M + 110) / 2, 384 - (32 + 26 + M) / 2}));
}

TEST(TMsgLayoutTest, GroupWiderThanTextWithoutIcon) {
    TMsgLayoutInput in = Input(false, 2);
    in.ButtonText = {70, 20}; // a large font: the buttons grow
    in.Frame = {10, 30};
    const TMsgLayout l = TMsgLayoutCalc::Layout(in, [](int) { return TMsgSize{50, 26}; });
    EXPECT_EQ(l.LabelMargin, 12);
    EXPECT_EQ(l.ButtonWidth, 106);
    EXPECT_EQ(l.ButtonHeight, 28);
    EXPECT_EQ(l.GroupWidth, 2 * 106 + 8);
    // The two buttons with their gap of 8 need 220, more than the 50 of the text, so the group
    // decides the width: 244 with a border of 12 on each side. The height is 26 + 26 + 28 + 12 =
    // 92.
    EXPECT_EQ(l.Client, (TMsgSize{24 + 220, 2 * 13 + 26 + 28 + 12}));
    EXPECT_EQ(l.ButtonLeft, (std::vector<int>{122 - 110, 122 - 110 + 114}));
    // The frame counts when centring.
    EXPECT_EQ(l.Position, (TMsgPoint{512 - (244 + 10) / 2, 384 - (92 + 30) / 2}));
}

TEST(TMsgLayoutTest, TallTextAndNoButtons) {
    TMsgLayoutInput in = Input(true, 0);
    in.Screen = {200, 600}; // narrow screen: the text box falls back to GW + 41
    int measuredAt = -1;
    const TMsgLayout l = TMsgLayoutCalc::Layout(in, [&](int w) {
        measuredAt = w;
        return TMsgSize{41, 90};
    });
    // Half of 200 less two margins of 59 would be -18, which is no usable width. With no buttons
    // the group width is 0, so 41 is left.
    EXPECT_EQ(measuredAt, 41);
    EXPECT_EQ(l.GroupWidth, 0);
    EXPECT_EQ(l.ButtonHeight, 0);
    EXPECT_TRUE(l.ButtonLeft.empty());
    // Without buttons the height is just the text and its two borders, 116; the button row and the
    // margin below it are dropped.
    EXPECT_EQ(l.Client, (TMsgSize{59 + 41 + 59, 90 + 26}));

    const TMsgLayout noIcon = TMsgLayoutCalc::Layout(Input(false, 0), [](int) {
        return TMsgSize{300, 40};
    });
    EXPECT_EQ(noIcon.Client, (TMsgSize{324, 26 + 40}));
}

TEST(TMsgLayoutTest, EmptyTextIsNotMeasured) {
    TMsgLayoutInput in = Input(true, 1);
    in.EmptyText = true;
    bool measured = false;
    const TMsgLayout l = TMsgLayoutCalc::Layout(in, [&](int) {
        measured = true;
        return TMsgSize{};
    });
    EXPECT_FALSE(measured);
    // Empty text takes a formula of its own: both margins, the button group and the icon give a
    // width of 250, and button height, icon and both margins give a height of 175.
    EXPECT_EQ(l.Client, (TMsgSize{2 * 59 + 100 + 32, 25 + 32 + 2 * 59}));
    EXPECT_EQ(l.Label, (TMsgRect{59, 13, 0, 0}));
}

TEST(TWaitLayoutTest, DefaultCaptions) {
    // A caption passed in wins. The flag matters only for an empty one, where it chooses the
    // wording that leads into a list of steps.
    EXPECT_EQ(TWaitLayoutCalc::CaptionFor("", false), "Prašome palaukti...");
    EXPECT_EQ(TWaitLayoutCalc::CaptionFor("", true), "Prašome palaukti... Vykdome:");
    EXPECT_EQ(TWaitLayoutCalc::CaptionFor("Analyzing...", true), "Analyzing...");
}

TEST(TWaitLayoutTest, NoStepsGivesA48PixelWindowAroundTheCaption) {
    TWaitLayoutInput in;
    in.Caption = {100, 13};
    in.Screen = {1024, 768};
    const TWaitLayout l = TWaitLayoutCalc::Layout(in);
    // The width is the caption plus 72. The height is the caption plus 32 but at least 48: 13 + 32
    // = 45 is raised to 48, while 20 + 32 = 52 stands.
    EXPECT_EQ(l.Window, (TMsgSize{172, 48}));
    EXPECT_EQ(l.CaptionPos, (TMsgPoint{45, 16}));
    EXPECT_EQ(l.GifPos, (TMsgPoint{13, 5}));
    EXPECT_EQ(l.StepsWidth, 35);
    // (172 - 35) / 2 = 68.5 becomes 68, and 23.5 in the next test becomes 24. MulDiv would round
    // both up, so it can't be used for this.
    EXPECT_EQ(l.StepsLeft, 68); // 68.5 goes to the even neighbour
    EXPECT_EQ(l.StepsTop, 37);
    EXPECT_EQ(l.Position, (TMsgPoint{(1024 - 172) / 2, (768 - 48) / 2}));

    in.Caption = {100, 20}; // a taller font: the caption decides the height
    EXPECT_EQ(TWaitLayoutCalc::Layout(in).Window.Height, 52);
}

TEST(TWaitLayoutTest, StepsWidenAndHeightenTheWindow) {
    TWaitLayoutInput in;
    in.Caption = {160, 13};
    in.StepCount = 3;
    in.WidestStep = 150;
    in.Screen = {1024, 768};
    TWaitLayout l = TWaitLayoutCalc::Layout(in);
    EXPECT_EQ(l.StepsWidth, 185);
    EXPECT_EQ(l.Window, (TMsgSize{232, 3 * 19 + 13 + 32}));
    EXPECT_EQ(l.StepsLeft, 24); // 23.5 goes to the even neighbour
    EXPECT_EQ(l.StepsTop, 37);

    in.WidestStep = 200; // the step list is wider than caption and spinner
    l = TWaitLayoutCalc::Layout(in);
    // The step list needs 200 + 35 = 235, more than the 232 that the caption asks for, so it sets
    // the width, with 16 on each side.
    EXPECT_EQ(l.Window.Width, 235 + 32);
    EXPECT_EQ(l.StepsLeft, 16);
}

} // namespace
