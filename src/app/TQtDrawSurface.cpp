/*
 * Keeps its own copy of the font, text colour and brush and carries them to the painter at
 * different moments: brush changes go over at once, font and pen changes wait until TextOut draws.
 * Each font change that takes effect passes through FontChanged, which drops the cached metrics
 * and marks the painter's font as stale, so text can be measured in a new font before the painter
 * has it. The applied flags start true because the state was read from the painter, so other code
 * must not change its font or pen between calls.
 */
#include "app/TQtDrawSurface.h"

#include "tree/markup/Utf8.h"

#include <QBrush>
#include <QPainter>

#include <string>

// A painter without a brush starts as clNone with the Clear style, so setting the style to Solid
// alone still fills nothing until a colour is set as well.
TQtDrawSurface::TQtDrawSurface(QPainter& painter, const QPalette& palette)
    : FPainter(painter), FPalette(palette), FFont(painter.font()), FEntryFont(painter.font()),
      FEntrySize(painter.font().pointSize()), FSize(FEntrySize),
      FFontColor(FromQColor(painter.pen().color())),
      FBrushColor(painter.brush().style() == Qt::NoBrush ? clNone
                                                         : FromQColor(painter.brush().color())),
      FBrushStyle(painter.brush().style() == Qt::NoBrush ? TBrushStyle::Clear
                                                         : TBrushStyle::Solid) {}

std::string TQtDrawSurface::FontName() const {
    return FFont.family().toStdString();
}

// The view need not end in a zero byte, so its length is passed along with the pointer.
void TQtDrawSurface::SetFontName(std::string_view name) {
    FFont.setFamily(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    FontChanged();
}

int TQtDrawSurface::FontSize() const {
    return FSize;
}

void TQtDrawSurface::SetFontSize(int points) {
    if (points == FSize) {
        return;
    }
    // This test comes before the check for positive sizes because the entry size itself may be -1.
    // It also brings back fractions: an entry font of 10.4 points reads as 10, so asking for 10
    // restores 10.4.
    if (points == FEntrySize) {
        // The entry font may be sized in pixels (pointSize() then reads -1): restore it as it was.
        if (FEntryFont.pixelSize() > 0) {
            FFont.setPixelSize(FEntryFont.pixelSize());
        } else {
            FFont.setPointSizeF(FEntryFont.pointSizeF());
        }
    } else if (points > 0) {
        FFont.setPointSize(points);
    } else {
        return; // Qt refuses sizes of zero or below; the size stays
    }
    FSize = points;
    FontChanged();
}

TColor TQtDrawSurface::FontColor() const {
    return FFontColor;
}

// The colour is stored unresolved; TextOut looks it up in the palette when it next sets the pen.
void TQtDrawSurface::SetFontColor(TColor color) {
    FFontColor = color;
    FPenApplied = false;
}

TFontStyles TQtDrawSurface::FontStyle() const {
    TFontStyles style = 0;
    style |= FFont.bold() ? fsBold : 0;
    style |= FFont.italic() ? fsItalic : 0;
    style |= FFont.underline() ? fsUnderline : 0;
    style |= FFont.strikeOut() ? fsStrikeOut : 0;
    return style;
}

void TQtDrawSurface::SetFontStyle(TFontStyles style) {
    // Qt reports heavier weights such as Black as bold too, so returning here keeps the exact
    // weight, which setBold(true) would replace with plain Bold.
    if (style == FontStyle()) {
        return;
    }
    FFont.setBold((style & fsBold) != 0);
    FFont.setItalic((style & fsItalic) != 0);
    FFont.setUnderline((style & fsUnderline) != 0);
    FFont.setStrikeOut((style & fsStrikeOut) != 0);
    FontChanged();
}

TColor TQtDrawSurface::BrushColor() const {
    return FBrushColor;
}

void TQtDrawSurface::SetBrushColor(TColor color) {
    FBrushColor = color;
    ApplyBrush();
}

void TQtDrawSurface::SetBrushStyle(TBrushStyle style) {
    if (style == FBrushStyle) {
        return;
    }
    FBrushStyle = style;
    ApplyBrush();
}

bool TQtDrawSurface::RightToLeft() const {
    return FPainter.layoutDirection() == Qt::RightToLeft;
}

void TQtDrawSurface::SetPenPos(int x, int y) {
    FPen = QPoint(x, y);
}

// A text of one character that fits a single UTF-16 unit is measured directly, without filling the
// shared buffer. For a two-byte "é", Utf8Next moves i to 2, the text's size, and the short way is
// taken; for "ab" i stops at 1 and the whole text is decoded. Surrogate values and characters from
// 0x10000 up do not fit one QChar and also take the long way.
int TQtDrawSurface::TextWidth(std::string_view text) {
    std::size_t i = 0;
    if (!text.empty()) {
        const char32_t first = Utf8Next(text, i);
        if (i == text.size() && first < 0x10000 && (first < 0xD800 || first > 0xDFFF)) {
            return Metrics().horizontalAdvance(QChar(static_cast<char16_t>(first)));
        }
    }
    return Metrics().horizontalAdvance(Decode(text));
}

// The height depends on the font alone, so an empty text is as high as any other.
int TQtDrawSurface::TextHeight(std::string_view) {
    return Metrics().height();
}

void TQtDrawSurface::TextOut(int x, int y, std::string_view text) {
    if (!FFontApplied) {
        FPainter.setFont(FFont);
        FFontApplied = true;
    }
    if (!FPenApplied) {
        // A font colour of clNone resolves to nothing, and text still needs a pen, so the
        // palette's text colour stands in.
        FPainter.setPen(Resolve(FFontColor, FPalette, TPaletteRole::Text)
                            .value_or(PaletteColor(FPalette, TPaletteRole::Text)));
        FPenApplied = true;
    }
    // A solid brush fills the text cell behind the glyphs, as the background of opaque text.
    const std::optional<QColor> fill = Resolve(FBrushColor, FPalette, TPaletteRole::Base);
    // The mode is set on every call, in both branches, because the painter keeps it: an opaque run
    // would otherwise leave its fill behind the next transparent one.
    if (FBrushStyle == TBrushStyle::Solid && fill) {
        FPainter.setBackgroundMode(Qt::OpaqueMode);
        FPainter.setBackground(*fill);
    } else {
        FPainter.setBackgroundMode(Qt::TransparentMode);
    }
    // The caller gives the top of the text cell, but drawText takes the baseline. With y at 20 and
    // an ascent of 12 the baseline is 32.
    FPainter.drawText(QPoint(x, y + Metrics().ascent()), Decode(text));
}

// clNone and clDefault are handled before the system-colour test, so neither is ever looked up by
// index. Only what passes all three tests is read as plain red, green and blue.
std::optional<QColor> TQtDrawSurface::Resolve(TColor color, const QPalette& palette,
                                              TPaletteRole defaultRole) {
    if (color == clNone) {
        return std::nullopt;
    }
    if (color == clDefault) {
        return PaletteColor(palette, defaultRole);
    }
    if (IsSystemColor(color)) {
        const std::optional<TPaletteRole> role = SystemColorRole(SystemColorIndex(color));
        return role ? PaletteColor(palette, *role) : QColor(0, 0, 0); // an unknown role is black
    }
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

QColor TQtDrawSurface::PaletteColor(const QPalette& palette, TPaletteRole role) {
    using R = TPaletteRole;
    switch (role) {
    case R::Window:
        return palette.color(QPalette::Window);
    case R::WindowText:
        return palette.color(QPalette::WindowText);
    case R::Base:
        return palette.color(QPalette::Base);
    case R::Text:
        return palette.color(QPalette::Text);
    case R::Button:
        return palette.color(QPalette::Button);
    case R::ButtonText:
        return palette.color(QPalette::ButtonText);
    case R::Light:
        return palette.color(QPalette::Light);
    case R::Midlight:
        return palette.color(QPalette::Midlight);
    case R::Mid:
        return palette.color(QPalette::Mid);
    case R::Dark:
        return palette.color(QPalette::Dark);
    case R::Shadow:
        return palette.color(QPalette::Shadow);
    case R::Highlight:
        return palette.color(QPalette::Highlight);
    case R::HighlightedText:
        return palette.color(QPalette::HighlightedText);
    // The inactive and disabled roles name their colour group; the other roles take the palette's
    // current group.
    case R::InactiveHighlight:
        return palette.color(QPalette::Inactive, QPalette::Highlight);
    case R::InactiveHighlightedText:
        return palette.color(QPalette::Inactive, QPalette::HighlightedText);
    case R::DisabledText:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case R::ToolTipBase:
        return palette.color(QPalette::ToolTipBase);
    case R::ToolTipText:
        return palette.color(QPalette::ToolTipText);
    case R::Link:
        return palette.color(QPalette::Link);
    }
    // Reached only by a value outside the listed roles.
    return palette.color(QPalette::Text);
}

// The alpha is dropped, so a half-transparent pen or brush colour comes back opaque.
TColor TQtDrawSurface::FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return RGBColor(static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                    static_cast<std::uint8_t>(rgb.blue()));
}

// Builds the metrics on first use after a font change. The device is passed so that widths match
// its resolution. The reference holds only until the next FontChanged.
const QFontMetrics& TQtDrawSurface::Metrics() {
    if (!FMetrics) {
        if (QPaintDevice* device = FPainter.device()) {
            FMetrics.emplace(FFont, device);
        } else {
            FMetrics.emplace(FFont);
        }
    }
    return *FMetrics;
}

void TQtDrawSurface::FontChanged() {
    FMetrics.reset();
    FFontApplied = false;
}

// Both a Solid style and a real colour are needed; Solid with clNone still gives no brush.
void TQtDrawSurface::ApplyBrush() {
    const std::optional<QColor> color = Resolve(FBrushColor, FPalette, TPaletteRole::Base);
    if (FBrushStyle == TBrushStyle::Solid && color) {
        FPainter.setBrush(*color);
    } else {
        FPainter.setBrush(Qt::NoBrush);
    }
}

// Returns the shared buffer, so the result is good only until the next Decode. Resizing to zero
// keeps the allocated memory, which clear() would give up.
const QString& TQtDrawSurface::Decode(std::string_view text) {
    FBuffer.resize(0);
    // The loop has no step of its own: Utf8Next moves i past the bytes it read.
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = Utf8Next(text, i);
        if (cp >= kUtf8Invalid) {
            cp = 0xFFFD;
        }
        if (cp < 0x10000) {
            FBuffer.append(QChar(static_cast<char16_t>(cp)));
        } else {
            // Characters above 0xFFFF take two UTF-16 units: U+1F600 becomes D83D followed by
            // DE00.
            FBuffer.append(QChar(QChar::highSurrogate(cp)));
            FBuffer.append(QChar(QChar::lowSurrogate(cp)));
        }
    }
    return FBuffer;
}
