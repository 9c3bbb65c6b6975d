/*
 * Computes the sizes and positions of the please-wait window from measured sizes alone; the step
 * list's width feeds the window's width, and the centring depends on both.
 */
#include "messages/TWaitLayout.h"

#include <algorithm>

namespace {

// Halves go to the even neighbour, the rounding the step list's position is defined with.
int RoundHalfEven(int numerator, int denominator) {
    int q = numerator / denominator;
    int r = numerator % denominator;
    // Division truncates toward zero; this turns it into a floor, so that for a positive
    // denominator the tie test sees a remainder that is not negative.
    if (r < 0) {
        r += denominator;
        --q;
    }
    if (2 * r > denominator || (2 * r == denominator && (q % 2) != 0))
        ++q;
    return q;
}

} // namespace

std::string_view TWaitLayoutCalc::CaptionFor(std::string_view caption, bool hasSteps) {
    if (!caption.empty())
        return caption;
    return hasSteps ? "Prašome palaukti... Vykdome:" : "Prašome palaukti...";
}

TWaitLayout TWaitLayoutCalc::Layout(const TWaitLayoutInput& in) {
    TWaitLayout out;
    out.CaptionPos = {in.Gif.Width + 13, 16};
    out.StepsWidth = (in.StepCount > 0 ? in.WidestStep : 0) + 35;
    const int T = out.StepsWidth;
    // Picks the wider of T + 32 and caption + spinner + 40. With T 235, caption 100 and spinner
    // 32, 235 > 140 gives a width of 267 and StepsLeft 16.
    if (T > in.Caption.Width + in.Gif.Width + 8)
        out.Window.Width = T + 32;
    else
        out.Window.Width = in.Caption.Width + in.Gif.Width + 40;
    out.Window.Height = std::max(std::max(in.StepCount, 0) * kStepHeight + in.Caption.Height + 32,
                                 in.Gif.Height + 16);
    out.StepsLeft = RoundHalfEven(out.Window.Width - T, 2);
    out.StepsTop = in.Caption.Height + 24;
    out.GifPos = {13, 5};
    out.Position = {(in.Screen.Width - out.Window.Width) / 2,
                    (in.Screen.Height - out.Window.Height) / 2};
    return out;
}
