#pragma once

#include "tree/markup/TColor.h"

#include <cstdint>
#include <string>
#include <string_view>

// Left, Top, Right, Bottom in device pixels; Right and Bottom lie outside the area.
struct TDrawRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

enum TFontStyle : std::uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using TFontStyles = std::uint8_t; // a set of TFontStyle bits

enum class TBrushStyle : std::uint8_t { Solid, Clear };

// What the markup renderer needs from a canvas: a current font, a brush, the reading
// orientation, a pen position, measuring and plain text output. Texts are UTF-8. Colours are
// TColor values; the surface resolves them (role references included) when it draws.
class TDrawSurface {
public:
    virtual ~TDrawSurface() = default;

    virtual std::string FontName() const = 0;
    virtual void SetFontName(std::string_view name) = 0;
    virtual int FontSize() const = 0; // in points
    virtual void SetFontSize(int points) = 0;
    virtual TColor FontColor() const = 0;
    virtual void SetFontColor(TColor color) = 0;
    virtual TFontStyles FontStyle() const = 0;
    virtual void SetFontStyle(TFontStyles style) = 0;

    virtual TColor BrushColor() const = 0;
    virtual void SetBrushColor(TColor color) = 0;
    // A solid brush fills the cell behind the glyphs drawn by TextOut; a clear one does not.
    virtual void SetBrushStyle(TBrushStyle style) = 0;

    virtual bool RightToLeft() const = 0;
    virtual void SetPenPos(int x, int y) = 0;

    // Width and height of text in the current font, in device pixels.
    virtual int TextWidth(std::string_view text) = 0;
    virtual int TextHeight(std::string_view text) = 0;
    // Draws text with its top-left corner at (x, y) in the current font, font colour and brush,
    // without clipping. Does not move the pen.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
};
