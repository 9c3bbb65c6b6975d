#pragma once

#include "tree/markup/TDrawSurface.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QPoint>
#include <QString>

#include <optional>

class QPainter;

// The markup renderer's surface over a QPainter. It starts from the painter's font, pen colour
// (the font colour) and brush, and resolves colour-role references in the given palette each time
// it draws, so they follow the desktop's current colours. The painter's font, pen, brush and
// background mode are left as the markup set them; a caller that paints more afterwards saves
// and restores the painter around the drawing.
class TQtDrawSurface : public TDrawSurface {
public:
    TQtDrawSurface(QPainter& painter, const QPalette& palette);

    std::string FontName() const override;
    void SetFontName(std::string_view name) override;
    int FontSize() const override;
    void SetFontSize(int points) override;
    TColor FontColor() const override;
    void SetFontColor(TColor color) override;
    TFontStyles FontStyle() const override;
    void SetFontStyle(TFontStyles style) override;

    TColor BrushColor() const override;
    void SetBrushColor(TColor color) override;
    void SetBrushStyle(TBrushStyle style) override;

    bool RightToLeft() const override;
    void SetPenPos(int x, int y) override;
    QPoint PenPos() const { return FPen; }

    int TextWidth(std::string_view text) override;
    int TextHeight(std::string_view text) override;
    void TextOut(int x, int y, std::string_view text) override;

    // The colour a value stands for in palette; nothing for clNone. clDefault is the colour of
    // defaultRole.
    static std::optional<QColor> Resolve(TColor color, const QPalette& palette,
                                         TPaletteRole defaultRole);
    static QColor PaletteColor(const QPalette& palette, TPaletteRole role);
    static TColor FromQColor(const QColor& color);

private:
    const QFontMetrics& Metrics();
    void FontChanged();
    void ApplyBrush();
    const QString& Decode(std::string_view text);

    QPainter& FPainter;
    QPalette FPalette;
    QFont FFont;
    QFont FEntryFont;
    int FEntrySize;
    int FSize;
    TColor FFontColor;
    TColor FBrushColor;
    TBrushStyle FBrushStyle;
    QPoint FPen;
    std::optional<QFontMetrics> FMetrics;
    bool FFontApplied = true;
    bool FPenApplied = true;
    QString FBuffer; // reused for every character, so drawing one allocates nothing
};
