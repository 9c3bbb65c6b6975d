#include "app/TJSONTreeHeader.h"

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

void TJSONTreeHeader::mousePressEvent(QMouseEvent* event) {
    FPressedButton = event->button();
    FPressedSection = logicalIndexAt(event->position().toPoint());
    QHeaderView::mousePressEvent(event);
}

void TJSONTreeHeader::mouseReleaseEvent(QMouseEvent* event) {
    const bool other = event->button() != Qt::LeftButton && event->button() == FPressedButton;
    const int section = logicalIndexAt(event->position().toPoint());
    QHeaderView::mouseReleaseEvent(event);
    if (other && section >= 0 && section == FPressedSection) {
        emit HeaderClick(section, event->button());
    }
    FPressedButton = Qt::NoButton;
    FPressedSection = -1;
}
