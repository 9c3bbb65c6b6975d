/*
 * A frameless wait window with rounded corners, a gradient background and a spinner. Show and
 * Close also set and restore the application's wait cursor, with FCursorSaved keeping the two in
 * balance. SetFrame chooses the spinner's picture, which eventFilter draws on the child widget,
 * and the application's activation state decides whether the window stays on top.
 */
#include "app/TWaitForm1.h"

#include "app/TSpinnerPainter.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace {

const QColor kGradientFrom(255, 255, 255);
const QColor kGradientTo(206, 191, 189);
constexpr int kGradientBands = 64;

// Used for both the mask and the border, so the two follow the same curve. The constant is a full
// ellipse width, hence the halving into a radius.
QPainterPath RoundedOutline(const QRectF& rect) {
    QPainterPath path;
    const qreal radius = TWaitForm1::kCornerEllipse / 2.0;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor Blend(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

} // namespace

TWaitForm1::TWaitForm1(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("WaitForm1"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(224, 248);
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    lText = new QLabel(this);
    lText->setObjectName(QStringLiteral("lText"));
    lText->setTextFormat(Qt::PlainText);
    lText->move(16, 8);

    gif = new QWidget(this);
    gif->setObjectName(QStringLiteral("gif"));
    gif->resize(32, 32);
    // The child is a plain QWidget, so its painting is done in eventFilter here.
    gif->installEventFilter(this);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    aeEventsActivate();
                else
                    aeEventsDeactivate();
            });
}

TWaitForm1::~TWaitForm1() {
    // A form destroyed without Close would otherwise leave the wait cursor on the application's
    // stack.
    if (FCursorSaved)
        QGuiApplication::restoreOverrideCursor();
}

void TWaitForm1::Show() {
    setWindowOpacity(kOpacity / 255.0);
    UpdateMask();
    // A second Show must not push another cursor, because Close takes off just one.
    if (!isVisible() && !FCursorSaved) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FCursorSaved = true;
    }
    show();
}

void TWaitForm1::Close() {
    if (FCursorSaved) {
        QGuiApplication::restoreOverrideCursor();
        FCursorSaved = false;
    }
    hide();
}

void TWaitForm1::SetFrame(int frame) {
    FFrame = frame;
    // repaint draws at once, where update would wait for the event loop, so the spinner moves even
    // while the caller keeps this thread busy.
    if (gif->isVisible())
        gif->repaint();
}

void TWaitForm1::SetPaintHandler(std::function<void(QPainter&)> handler) {
    FPaintHandler = std::move(handler);
    update();
}

void TWaitForm1::aeEventsActivate() {
    SetTopmost(true);
}

void TWaitForm1::aeEventsDeactivate() {
    SetTopmost(false);
}

// Puts the window on top at each showing, even if a deactivation took the flag off earlier.
void TWaitForm1::FormShow() {
    SetTopmost(true);
}

void TWaitForm1::SetTopmost(bool on) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (flags == windowFlags())
        return;
    // Changing the flags of a created window through QWidget would hide and re-create it; the
    // window itself takes the new stacking in place, without moving or activating.
    overrideWindowFlags(flags);
    // There is no window handle before the native window is created; the flags stored above then
    // apply at its creation.
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}

// A mask is cut at whole pixels, so the outline is rounded to integer points.
void TWaitForm1::UpdateMask() {
    setMask(QRegion(RoundedOutline(rect()).toFillPolygon().toPolygon()));
}

void TWaitForm1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area = rect();
    // The gradient runs in banded steps from the top-left corner to the bottom-right one.
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    // Two stops of one colour per band give steps instead of a smooth blend; the 1e-6 keeps a
    // band's end just short of the next one's start. Band 0 covers 0 to 1/64 in the first colour,
    // and band 63 begins at 63/64 with t = 1, the last colour.
    for (int band = 0; band < kGradientBands; ++band) {
        const QColor c = Blend(kGradientFrom, kGradientTo, band / qreal(kGradientBands - 1));
        gradient.setColorAt(band / qreal(kGradientBands), c);
        gradient.setColorAt((band + 1) / qreal(kGradientBands) - 1e-6, c);
    }
    painter.fillRect(area, gradient);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on the outermost pixels, so the border is not
    // half outside the window.
    painter.drawPath(RoundedOutline(area.adjusted(0.5, 0.5, -0.5, -0.5)));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Runs last, so the handler draws over the background and the border.
    if (FPaintHandler)
        FPaintHandler(painter);
}

void TWaitForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TWaitForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateMask();
}

bool TWaitForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gif && event->type() == QEvent::Paint) {
        QPainter painter(gif);
        TSpinnerPainter::DrawFrame(
            painter, QRectF(8, 8, TSpinnerPainter::kImageSize, TSpinnerPainter::kImageSize),
            FFrame);
        // Ends the event here, so the child's own paint handling does not run.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
