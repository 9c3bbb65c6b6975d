/*
 * Paints the header sections as usual and adds a wedge on each edge that borders a section of size
 * zero. CollapsedAt answers for one position in visual order, and paintSection asks it about both
 * neighbours of the section it draws.
 */
#include "app/TDetailsGridHeader.h"

#include <QPainter>
#include <QPolygon>

namespace {

// In pixels, both the wedge's depth and half the length of its base: it is 4 deep and 8 long.
constexpr int kWedge = 4;

} // namespace

TDetailsGridHeader::TDetailsGridHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

bool TDetailsGridHeader::CollapsedAt(int visual) const {
    // The range check is needed: paintSection asks for position -1 before the first section and
    // count() after the last.
    if (visual < 0 || visual >= count()) {
        return false;
    }
    const int logical = logicalIndex(visual);
    // sectionSize is 0 for a section hidden by hideSection too, so the first test keeps those from
    // being marked.
    return !isSectionHidden(logical) && sectionSize(logical) == 0;
}

void TDetailsGridHeader::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // Sections can be moved, so the neighbours are found by visual position; logical neighbours
    // may lie elsewhere.
    const int visual = visualIndex(logicalIndex);
    const bool before = CollapsedAt(visual - 1);
    const bool after = CollapsedAt(visual + 1);
    if (!before && !after) {
        return;
    }
    painter->save();
    // The base leaves the painter's clip as it found it, which may be an empty region.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::Highlight));
    const bool horizontal = orientation() == Qt::Horizontal;
    // A wedge pointing at the hidden section, in the middle of the shared edge.
    const auto wedge = [&](bool atStart) {
        QPolygon shape;
        if (horizontal) {
            // QRect's right() is left + width - 1, hence the + 1: a section at 100 with a width of
            // 64 has right() 163 and its edge at 164.
            const int x = atStart ? rect.left() : rect.right() + 1;
            const int dx = atStart ? kWedge : -kWedge;
            const int y = rect.center().y();
            shape << QPoint(x, y - kWedge) << QPoint(x + dx, y) << QPoint(x, y + kWedge);
        } else {
            const int y = atStart ? rect.top() : rect.bottom() + 1;
            const int dy = atStart ? kWedge : -kWedge;
            const int x = rect.center().x();
            shape << QPoint(x - kWedge, y) << QPoint(x, y + dy) << QPoint(x + kWedge, y);
        }
        painter->drawPolygon(shape);
    };
    // A section between two collapsed ones gets both wedges.
    if (before) {
        wedge(true);
    }
    if (after) {
        wedge(false);
    }
    painter->restore();
}
