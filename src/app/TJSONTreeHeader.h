#pragma once

#include <QHeaderView>

// The tree's column header: clickable, movable sections with a sort arrow. Besides Qt's own
// signals it tells every click on a section together with the mouse button, so the view can
// let only the left button sort. A tree view does not let Qt move the first column; this header
// moves it itself when a section is dragged to or from the first place.
//
// It is kDefaultHeight pixels high. The user changes the height by dragging the header's
// bottom edge; a double click on that edge gives the height the captions need.
class TJSONTreeHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 17;
    static constexpr int kMinHeight = 8;
    static constexpr int kMaxHeight = 200;

    explicit TJSONTreeHeader(QWidget* parent = nullptr);

    int HeaderHeight() const { return FHeight; }
    // Clamped to kMinHeight..kMaxHeight.
    void SetHeaderHeight(int height);
    // The height the captions need in the current font and style.
    int FittingHeight() const;

    QSize sizeHint() const override;

signals:
    // A press and release of `button` on the same section.
    void HeaderClick(int section, Qt::MouseButton button);
    // The header's height changed; the view lays itself out again.
    void HeightChanged(int height);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool OnDivider(const QPoint& pos) const;
    bool OnBottomEdge(const QPoint& pos) const;

    int FHeight = kDefaultHeight;
    bool FResizingHeight = false;

    int FPressedSection = -1;
    Qt::MouseButton FPressedButton = Qt::NoButton;
    QPoint FPressPos;
    bool FDragging = false;
};
