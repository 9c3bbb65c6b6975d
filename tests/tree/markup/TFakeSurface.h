#pragma once

#include "tree/markup/TDrawSurface.h"
#include "tree/markup/Utf8.h"

#include <string>
#include <vector>

// A surface with fixed metrics: every character is as wide as the font size in points and a
// line is the size plus 6 high, so size tags show in the widths while the line height must stay
// the one measured on entry. It records each TextOut with the state it drew in.
class TFakeSurface : public TDrawSurface {
public:
    struct TDrawn {
        int X;
        int Y;
        std::string Text;
        TFontStyles Style;
        int Size;
        std::string Family;
        TColor Color;
        TColor Brush;
        TBrushStyle BrushStyle;
    };

    std::string Family = "Sans";
    int Size = 10;
    TColor Color = RGBColor(1, 2, 3);
    TFontStyles Style = 0;
    TColor Brush = RGBColor(250, 250, 250);
    TBrushStyle Brushing = TBrushStyle::Solid;
    bool RTL = false;
    int PenX = -1;
    int PenY = -1;
    int WidthQueries = 0;
    std::vector<TDrawn> Drawn;

    std::string FontName() const override { return Family; }
    void SetFontName(std::string_view name) override { Family = name; }
    int FontSize() const override { return Size; }
    void SetFontSize(int points) override { Size = points; }
    TColor FontColor() const override { return Color; }
    void SetFontColor(TColor color) override { Color = color; }
    TFontStyles FontStyle() const override { return Style; }
    void SetFontStyle(TFontStyles style) override { Style = style; }
    TColor BrushColor() const override { return Brush; }
    void SetBrushColor(TColor color) override { Brush = color; }
    void SetBrushStyle(TBrushStyle style) override { Brushing = style; }
    bool RightToLeft() const override { return RTL; }
    void SetPenPos(int x, int y) override {
        PenX = x;
        PenY = y;
    }
    int TextWidth(std::string_view text) override {
        ++WidthQueries;
        int count = 0;
        for (std::size_t i = 0; i < text.size();) {
            Utf8Next(text, i);
            ++count;
        }
        return count * Size;
    }
    int TextHeight(std::string_view) override { return Size + 6; }
    void TextOut(int x, int y, std::string_view text) override {
        Drawn.push_back({x, y, std::string(text), Style, Size, Family, Color, Brush, Brushing});
    }

    // The drawn characters joined, to check what was left out.
    std::string DrawnText() const {
        std::string all;
        for (const TDrawn& d : Drawn) {
            all += d.Text;
        }
        return all;
    }
};
