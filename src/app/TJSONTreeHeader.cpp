/*
 * Turns raw mouse events on the header into height changes, clicks reported with their button, and
 * moves to or from the first place. A press decides which gesture follows: on the bottom edge it
 * starts a height drag that the base class never sees; elsewhere its position, button and section
 * are kept for the move and release handlers, and the event goes on to QHeaderView. The release
 * reads that state and then clears it.
 */
#include "app/TJSONTreeHeader.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>

namespace {

// How close to the bottom edge a press starts changing the height.
constexpr int kHeightGrip = 3;

} // namespace

TJSONTreeHeader::TJSONTreeHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setSortIndicatorShown(true);
    // Section -1 leaves every caption without an arrow until a sort sets one.
    setSortIndicator(-1, Qt::AscendingOrder);
    setHighlightSections(false);
    setStretchLastSection(true);
    setSectionResizeMode(QHeaderView::Interactive);
    // Qt tells left clicks that are no resize or move through sectionClicked.
    connect(this, &QHeaderView::sectionClicked, this,
            [this](int section) { emit HeaderClick(section, Qt::LeftButton); });
}

void TJSONTreeHeader::SetHeaderHeight(int height) {
    height = std::clamp(height, kMinHeight, kMaxHeight);
    // An unchanged height ends here, so a drag held beyond a limit emits no further signals.
    if (height == FHeight) {
        return;
    }
    FHeight = height;
    updateGeometry();
    emit HeightChanged(FHeight);
}

int TJSONTreeHeader::FittingHeight() const {
    // Asks the base class, since this class's own sizeHint would just return FHeight.
    return QHeaderView::sizeHint().height();
}

QSize TJSONTreeHeader::sizeHint() const {
    return QSize(QHeaderView::sizeHint().width(), FHeight);
}

bool TJSONTreeHeader::OnBottomEdge(const QPoint& pos) const {
    return pos.y() >= height() - kHeightGrip && pos.y() <= height();
}

bool TJSONTreeHeader::OnDivider(const QPoint& pos) const {
    const int section = logicalIndexAt(pos);
    if (section < 0) {
        return false;
    }
    constexpr int kGrip = 4;
    const int left = sectionViewportPosition(section);
    // With a section at 100 that is 50 wide, x from 100 to 103 and from 147 to 149 counts as
    // divider.
    return pos.x() - left < kGrip || left + sectionSize(section) - pos.x() < kGrip;
}

void TJSONTreeHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnBottomEdge(event->position().toPoint())) {
        FResizingHeight = true;
        event->accept();
        return;
    }
    FPressPos = event->position().toPoint();
    FPressedButton = event->button();
    // A press on a divider records no section, so resizing a column becomes neither a click nor a
    // drag.
    FPressedSection = OnDivider(FPressPos) ? -1 : logicalIndexAt(FPressPos);
    FDragging = false;
    QHeaderView::mousePressEvent(event);
}

void TJSONTreeHeader::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (FResizingHeight) {
        // The header's top is y 0, so the pointer's y is the new height; 250 is clamped to 200.
        SetHeaderHeight(pos.y());
        event->accept();
        return;
    }
    if (FPressedButton == Qt::LeftButton && FPressedSection >= 0 &&
        (event->position().toPoint() - FPressPos).manhattanLength() >=
            QApplication::startDragDistance()) {
        FDragging = true;
    }
    QHeaderView::mouseMoveEvent(event);
    // Comes after the base handler, which sets the cursor for dividers itself.
    if (event->buttons() == Qt::NoButton && OnBottomEdge(pos)) {
        setCursor(Qt::SplitVCursor);
    } else if (event->buttons() == Qt::NoButton && cursor().shape() == Qt::SplitVCursor) {
        unsetCursor();
    }
}

void TJSONTreeHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (FResizingHeight) {
        FResizingHeight = false;
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const bool other = event->button() != Qt::LeftButton && event->button() == FPressedButton;
    const int section = logicalIndexAt(pos);
    const int pressed = FPressedSection;
    // Taken before the base handler runs, as that may already move the section.
    const int from = pressed >= 0 ? visualIndex(pressed) : -1;
    const bool dragged = FDragging && event->button() == Qt::LeftButton;
    QHeaderView::mouseReleaseEvent(event);
    // Left clicks are left out because sectionClicked already reports them.
    if (other && section >= 0 && section == pressed) {
        emit HeaderClick(section, event->button());
    }
    // Qt moves sections that neither leave nor reach the first place; these are done here.
    const int to = visualIndexAt(pos.x());
    // The last test skips a section that the base handler has moved already.
    if (dragged && sectionsMovable() && from >= 0 && to >= 0 && from != to &&
        (from == 0 || to == 0) && visualIndex(pressed) == from) {
        moveSection(from, to);
    }
    FPressedButton = Qt::NoButton;
    FPressedSection = -1;
    FDragging = false;
}

void TJSONTreeHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnBottomEdge(event->position().toPoint())) {
        SetHeaderHeight(FittingHeight());
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}
