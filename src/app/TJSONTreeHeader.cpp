#include "app/TJSONTreeHeader.h"

#include <QApplication>
#include <QMouseEvent>

TJSONTreeHeader::TJSONTreeHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setSortIndicatorShown(true);
    setSortIndicator(-1, Qt::AscendingOrder);
    setHighlightSections(false);
    setStretchLastSection(true);
    setSectionResizeMode(QHeaderView::Interactive);
    // Qt tells left clicks that are no resize or move through sectionClicked.
    connect(this, &QHeaderView::sectionClicked, this,
            [this](int section) { emit HeaderClick(section, Qt::LeftButton); });
}

bool TJSONTreeHeader::OnDivider(const QPoint& pos) const {
    const int section = logicalIndexAt(pos);
    if (section < 0) {
        return false;
    }
    constexpr int kGrip = 4;
    const int left = sectionViewportPosition(section);
    return pos.x() - left < kGrip || left + sectionSize(section) - pos.x() < kGrip;
}

void TJSONTreeHeader::mousePressEvent(QMouseEvent* event) {
    FPressPos = event->position().toPoint();
    FPressedButton = event->button();
    FPressedSection = OnDivider(FPressPos) ? -1 : logicalIndexAt(FPressPos);
    FDragging = false;
    QHeaderView::mousePressEvent(event);
}

void TJSONTreeHeader::mouseMoveEvent(QMouseEvent* event) {
    if (FPressedButton == Qt::LeftButton && FPressedSection >= 0 &&
        (event->position().toPoint() - FPressPos).manhattanLength() >=
            QApplication::startDragDistance()) {
        FDragging = true;
    }
    QHeaderView::mouseMoveEvent(event);
}

void TJSONTreeHeader::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool other = event->button() != Qt::LeftButton && event->button() == FPressedButton;
    const int section = logicalIndexAt(pos);
    const int pressed = FPressedSection;
    const int from = pressed >= 0 ? visualIndex(pressed) : -1;
    const bool dragged = FDragging && event->button() == Qt::LeftButton;
    QHeaderView::mouseReleaseEvent(event);
    if (other && section >= 0 && section == pressed) {
        emit HeaderClick(section, event->button());
    }
    // Qt moves sections that neither leave nor reach the first place; these are done here.
    const int to = visualIndexAt(pos.x());
    if (dragged && sectionsMovable() && from >= 0 && to >= 0 && from != to &&
        (from == 0 || to == 0) && visualIndex(pressed) == from) {
        moveSection(from, to);
    }
    FPressedButton = Qt::NoButton;
    FPressedSection = -1;
    FDragging = false;
}
