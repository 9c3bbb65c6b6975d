#pragma once

#include "messages/TMsgGeometry.h"

#include <string>
#include <string_view>

// What the please-wait window measured before it is laid out.
struct TWaitLayoutInput {
    TMsgSize Caption;     // the caption label sized to its text
    TMsgSize Gif{32, 32}; // the spinner box
    int WidestStep = 0;   // widest step name in the bold font; 0 without steps
    int StepCount = 0;
    TMsgSize Screen;
};

struct TWaitLayout {
    TMsgPoint CaptionPos;
    TMsgPoint GifPos;
    TMsgSize Window;
    int StepsWidth = 0; // T: the step list's width, widest name plus 35
    int StepsLeft = 0;
    int StepsTop = 0;
    TMsgPoint Position; // top-left on the screen
};

// The layout rules of the please-wait window (DoInit) and its default captions.
class TWaitLayoutCalc {
public:
    static constexpr int kStepHeight = 19;

    // The caption to show: the given one, else "Prašome palaukti... Vykdome:" with steps and
    // "Prašome palaukti..." without (the system's own Lithuanian texts, UTF-8).
    static std::string_view CaptionFor(std::string_view caption, bool hasSteps);
    static TWaitLayout Layout(const TWaitLayoutInput& in);
};
