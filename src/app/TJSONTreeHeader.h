#pragma once

#include <QHeaderView>

// The tree's column header: clickable, movable sections with a sort arrow. Besides Qt's own
// signals it tells every click on a section together with the mouse button, so the view can
// let only the left button sort. A tree view does not let Qt move the first column; this header
// moves it itself when a section is dragged to or from the first place.
class TJSONTreeHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TJSONTreeHeader(QWidget* parent = nullptr);

signals:
    // A press and release of `button` on the same section.
    void HeaderClick(int section, Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool OnDivider(const QPoint& pos) const;

    int FPressedSection = -1;
    Qt::MouseButton FPressedButton = Qt::NoButton;
    QPoint FPressPos;
    bool FDragging = false;
};
