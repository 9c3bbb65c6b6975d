#pragma once

#include <QString>

class QFontMetrics;
class QPoint;
class QRect;
class QWidget;

// Tooltips of cells whose text does not fit. The text is shown as written (never as rich
// text, whatever it holds) and broken into lines that fit the screen, so a long value wraps
// instead of running off the edge. Callers hand over a bounded excerpt, not a whole value.
class TToolTipText {
public:
    // `text` broken into lines no wider than `width` pixels in `metrics`: after the last space
    // that fits, or between two characters where a word alone is wider than a line. The
    // text's own line breaks stay; a carriage return before a line feed goes.
    static QString Wrap(const QString& text, const QFontMetrics& metrics, int width);

    // Shows `text` for `cell` (in `widget`'s coordinates) at `globalPos`, wrapped to the
    // width of the screen there.
    static void Show(const QPoint& globalPos, const QString& text, QWidget* widget,
                     const QRect& cell);
};
