#pragma once

#include "messages/TMsgGeometry.h"

#include <functional>
#include <vector>

// What the message box measured with its font before it can be laid out.
struct TMsgLayoutInput {
    TMsgSize AveChar; // the average character size of the box's font (GetAveCharSize)
    bool HasIcon = false;
    int ButtonCount = 0;
    TMsgSize ButtonText; // "Pakartoti" measured word-wrapped in a box 100 px wide
    bool EmptyText = false;
    TMsgSize Screen; // the screen the box is centred on
    TMsgSize Frame;  // window frame around the client area; zero when it is not known yet
};

// Every figure of the laid-out box, in client coordinates unless said otherwise.
struct TMsgLayout {
    int HM = 0;           // horizontal margin
    int VM = 0;           // vertical margin
    int HS = 0;           // horizontal spacing between icon and text
    TMsgRect Icon;        // 32 x 32; meaningful only with an icon
    TMsgRect Label;       // the text; its size stays 0 x 0 for an empty text
    int LabelMargin = 0;  // M: the label's left position
    int TextBoxWidth = 0; // the width the text was wrapped to (0 for an empty text)
    int ButtonWidth = 0;
    int ButtonHeight = 0;
    int GroupWidth = 0;
    int ButtonTop = 8;           // inside the bottom panel
    std::vector<int> ButtonLeft; // one per button, in creation order
    TMsgSize Client;
    TMsgPoint Position; // the box's top-left on the screen
};

// The sizing rules of the message box (CreateMessageDialog, CalcBtnSize, SetFormLabelSize).
class TMsgLayoutCalc {
public:
    static constexpr int kIconSize = 32;
    static constexpr int kBottomPanelHeight = 41;
    static constexpr int kButtonGap = 8;
    static constexpr int kMeasureButtonBox = 100;

    // measureText(maxWidth) measures the message word-wrapped, tabs expanded, in a box that
    // wide; it is called once, and not at all for an empty text.
    static TMsgLayout Layout(const TMsgLayoutInput& in,
                             const std::function<TMsgSize(int maxWidth)>& measureText);
};
