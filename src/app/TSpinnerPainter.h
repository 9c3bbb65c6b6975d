#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;
class QRectF;

// Our own pictures of the please-wait window: two check boxes for the step list and the twelve
// frames of the spinner, a ring of short bars whose darkest bar moves one position per frame.
class TSpinnerPainter {
public:
    static constexpr int kImageSize = 16;
    static constexpr int kImageCount = 14;
    static constexpr int kEmptyCheckBox = 0;
    static constexpr int kTickedCheckBox = 1;
    static constexpr int kFirstFrameImage = 2; // images 2..13 are frames 0..11
    static constexpr int kFrameCount = 12;

    // Draws spinner frame 0..11 (taken modulo 12) into rect, on a clear background.
    static void DrawFrame(QPainter& painter, const QRectF& rect, int frame,
                          const QColor& bar = QColor(40, 40, 40));
    // Draws an 11 x 11 check box with its top-left at rect's top-left.
    static void DrawCheckBox(QPainter& painter, const QRectF& rect, bool ticked);
    // Image index of the set (0..13), 16 x 16, transparent outside the drawing.
    static QPixmap Image(int index, qreal devicePixelRatio = 1.0);
};
