#pragma once

// Plain pixel geometry shared by the message-box and please-wait layouts, so that the figures
// can be computed and tested without a display.
struct TMsgSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TMsgSize&, const TMsgSize&) = default;
};

struct TMsgPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TMsgPoint&, const TMsgPoint&) = default;
};

struct TMsgRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TMsgRect&, const TMsgRect&) = default;
};

// Multiplies, then divides rounding to the nearest integer (halves away from zero); the
// dialog-unit conversions of the message box are defined with it.
int MulDiv(int number, int numerator, int denominator);
