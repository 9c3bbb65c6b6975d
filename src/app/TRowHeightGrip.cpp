#include "app/TRowHeightGrip.h"

#include "app/TJSONTreeView.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

TRowHeightGrip::TRowHeightGrip(TJSONTreeView& view) : QObject(&view), FView(view) {
    FView.viewport()->installEventFilter(this);
}

QModelIndex TRowHeightGrip::RowAt(int y) const {
    // Rows span every column: ask at the left, wherever the mouse is across.
    return FView.indexAt(QPoint(0, y));
}

QModelIndex TRowHeightGrip::EdgeAt(int y) const {
    const QModelIndex row = RowAt(y);
    if (row.isValid()) {
        const QRect rect = FView.visualRect(row);
        if (y > rect.bottom() - kReach) {
            return row;
        }
        if (y == rect.top()) {
            return FView.indexAbove(row);
        }
        return {};
    }
    // Just below the last row.
    const QModelIndex above = RowAt(y - 1);
    return above.isValid() ? above : QModelIndex();
}

bool TRowHeightGrip::Press(QMouseEvent* event) {
    const QModelIndex edge = EdgeAt(event->position().toPoint().y());
    if (!edge.isValid()) {
        return false;
    }
    // All rows are one height, so the dragged edge lies FRowsAbove heights below the first
    // row's top: the height that puts it under the mouse follows from where the mouse is.
    const QRect rect = FView.visualRect(edge);
    const int height = std::max(1, rect.height());
    const QRect first = FView.visualRect(RowAt(0));
    FFirstTop = first.isValid() ? first.top() : rect.top();
    FRowsAbove = std::max(1, (rect.bottom() + 1 - FFirstTop) / height);
    FDragging = true;
    FOwnRelease = true;
    return true;
}

bool TRowHeightGrip::Move(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    if (FDragging) {
        const double height = static_cast<double>(y - FFirstTop) / FRowsAbove;
        FView.SetRowHeight(static_cast<int>(std::lround(height)));
        return true;
    }
    if (event->buttons() == Qt::NoButton && EdgeAt(y).isValid()) {
        FView.viewport()->setCursor(Qt::SplitVCursor);
        return true; // the view would put its hand back
    }
    return false;
}

bool TRowHeightGrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FView.viewport()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton && Press(mouse);
    }
    case QEvent::MouseMove:
        return Move(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        // The release of a press or double click the grip took is the grip's too: the view
        // would read it as a click on the row.
        if (FOwnRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FDragging = false;
            FOwnRelease = false;
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            EdgeAt(mouse->position().toPoint().y()).isValid()) {
            FDragging = false;
            FOwnRelease = true;
            FView.FitRowHeight();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
