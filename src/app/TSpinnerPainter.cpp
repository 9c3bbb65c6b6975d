/*
 * Paints the small pictures with vector drawing, so they can be made for any pixel ratio. Image
 * prepares a transparent pixmap and passes it to one of the two drawing methods, which save and
 * restore the painter and can also be used on their own.
 */
#include "app/TSpinnerPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtMath>

void TSpinnerPainter::DrawFrame(QPainter& painter, const QRectF& rect, int frame,
                                const QColor& bar) {
    // The remainder of a negative number is negative in C++, so twelve is added and the remainder
    // taken again: frame -1 gives 11.
    const int head = ((frame % kFrameCount) + kFrameCount) % kFrameCount;
    const qreal side = qMin(rect.width(), rect.height());
    const QPointF centre = rect.center();
    const qreal outer = side * 0.46;
    const qreal inner = side * 0.22;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < kFrameCount; ++i) {
        // The bars behind the head fade out, so the ring seems to turn clockwise.
        const int behind = (head - i + kFrameCount) % kFrameCount;
        QColor c = bar;
        // The bar right behind the head has alpha 0.76, the seventh 0.22; the eighth would get
        // 0.13 and is held at 0.15, so no bar vanishes.
        c.setAlphaF(behind == 0 ? 1.0 : qMax(0.15, 0.85 - behind * 0.09));
        QPen pen(c, qMax(1.5, side * 0.11), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Bars stand 30 degrees apart. Taking off 90 puts bar 0 at the top, and as y grows
        // downwards, bar 3 points right.
        const qreal angle = qDegreesToRadians(i * 30.0 - 90.0);
        const QPointF dir(qCos(angle), qSin(angle));
        painter.drawLine(centre + dir * inner, centre + dir * outer);
    }
    painter.restore();
}

void TSpinnerPainter::DrawCheckBox(QPainter& painter, const QRectF& rect, bool ticked) {
    const QRectF box(rect.topLeft(), QSizeF(11, 11));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(120, 120, 120));
    painter.setBrush(Qt::white);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so 10 x 10 is drawn to
    // cover 11 x 11.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (ticked) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(20, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(box.left() + 2.5, box.top() + 5.5);
        tick.lineTo(box.left() + 4.5, box.top() + 7.5);
        tick.lineTo(box.left() + 8.5, box.top() + 3);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.restore();
}

QPixmap TSpinnerPainter::Image(int index, qreal devicePixelRatio) {
    // At a ratio of 2 the pixmap has 32 x 32 pixels, yet the drawing below still works in 16 x 16
    // units.
    QPixmap pixmap(QSize(kImageSize, kImageSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRectF whole(0, 0, kImageSize, kImageSize);
    // An index outside the set matches neither branch and leaves the picture fully transparent.
    if (index == kEmptyCheckBox || index == kTickedCheckBox)
        DrawCheckBox(painter, QRectF(2, 3, 11, 11), index == kTickedCheckBox);
    else if (index >= kFirstFrameImage && index < kImageCount)
        DrawFrame(painter, whole, index - kFirstFrameImage);
    return pixmap;
}
