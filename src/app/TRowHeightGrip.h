#pragma once

#include <QModelIndex>
#include <QObject>

class QMouseEvent;
class TJSONTreeView;

// Lets the user change the height of the tree's rows with the mouse, as a desktop tree does:
// over the lower edge of a row the cursor turns into the vertical split cursor (as over the
// header's edge); dragging that edge makes every row as high as the dragged one (the edge
// follows the mouse), and a double click on it gives the rows back the height that fits their
// font and icons. A press or double click on an edge neither selects nor expands. The grip
// watches the view's viewport; it is the view's child. Main thread only.
class TRowHeightGrip : public QObject {
    Q_OBJECT
public:
    // How far from a row's lower edge the edge can be grabbed, in pixels: the last two of the
    // row and the first one of the next.
    static constexpr int kReach = 2;

    explicit TRowHeightGrip(TJSONTreeView& view);

    // True while an edge is dragged.
    bool Dragging() const { return FDragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row whose lower edge is at `y` in the viewport, or the invalid index.
    QModelIndex EdgeAt(int y) const;
    QModelIndex RowAt(int y) const;
    bool Press(QMouseEvent* event);
    bool Move(QMouseEvent* event);

    TJSONTreeView& FView;
    bool FDragging = false;
    bool FOwnRelease = false; // the next left release ends a press the grip took
    int FRowsAbove = 1; // rows from the top of the viewport down to the dragged one, itself too
    int FFirstTop = 0;  // where the first of them starts
};
