/*
 * Turns font, screen and button measurements into the box's pixel figures in one pass. Margins
 * come first, then the button group, since both set the width the text is wrapped to; the measured
 * text then fixes the client size, from which the position and button offsets follow.
 */
#include "messages/TMsgLayout.h"

#include <algorithm>

TMsgLayout TMsgLayoutCalc::Layout(const TMsgLayoutInput& in,
                                  const std::function<TMsgSize(int)>& measureText) {
    TMsgLayout out;
    const int cx = in.AveChar.Width;
    const int cy = in.AveChar.Height;
    out.HM = MulDiv(8, cx, 4);
    out.VM = MulDiv(8, cy, 8);
    out.HS = MulDiv(10, cx, 4);
    out.Icon = {out.HM, out.VM, kIconSize, kIconSize};
    // With 7 x 15 characters HM is 14 and HS is 18 (17.5 rounded up), so the label starts at 14 +
    // 32 + 18 = 64 beside an icon.
    out.LabelMargin = in.HasIcon ? out.HM + kIconSize + out.HS : out.HM;
    out.Label = {out.LabelMargin, out.VM, 0, 0};

    const int n = std::max(in.ButtonCount, 0);
    if (n > 0) {
        out.ButtonHeight = std::max(25, in.ButtonText.Height + 8);
        out.ButtonWidth = std::max(100, in.ButtonText.Width + 36);
        out.GroupWidth = n * out.ButtonWidth + (n - 1) * kButtonGap;
    }

    const int M = out.LabelMargin;
    const int T = out.Label.Top;
    const int BH = out.ButtonHeight;
    const int W0 = 2 * M + out.GroupWidth;
    if (in.EmptyText) {
        out.Client = {W0 + 32, BH + 32 + 2 * M};
    } else {
        out.TextBoxWidth = std::max(in.Screen.Width / 2 - 2 * M, out.GroupWidth + 41);
        const TMsgSize text = measureText ? measureText(out.TextBoxWidth) : TMsgSize{};
        out.Client.Width = std::max(M + text.Width + M, W0);
        if (in.HasIcon)
            out.Client.Height = std::max(kIconSize, text.Height) + 2 * T + (n > 0 ? M : 0);
        else
            out.Client.Height = 2 * T + text.Height + (n > 0 ? BH + M : 0);
        out.Label.Width = text.Width;
        out.Label.Height = text.Height;
    }

    const int boxWidth = out.Client.Width + in.Frame.Width;
    const int boxHeight = out.Client.Height + in.Frame.Height;
    out.Position = {in.Screen.Width / 2 - boxWidth / 2, in.Screen.Height / 2 - boxHeight / 2};

    for (int i = 0; i < n; ++i)
        out.ButtonLeft.push_back(out.Client.Width / 2 - out.GroupWidth / 2 +
                                 i * (out.ButtonWidth + kButtonGap));
    return out;
}
