#pragma once

#include <QStyledItemDelegate>

class TNodeGrid;

// Paints the details grid's cells: a cell whose node has children gets a push-button face
// under its text (the grid learns so while painting, which makes the cell navigable); the
// cell under the mouse is tinted. A tool tip shows a text only when the cell cuts it off.
class TDetailsGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDetailsGridDelegate(TNodeGrid& grid, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    TNodeGrid* FGrid;
};
