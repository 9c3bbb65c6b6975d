#pragma once

#include <QHeaderView>

// A header of the details grid that marks where a column or row was dragged to nothing: the
// neighbouring sections carry a small wedge on the edge that hides it.
class TDetailsGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TDetailsGridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    // True when the section at `visual` is shown with no size.
    bool CollapsedAt(int visual) const;

    // The size a section needs for its text, with the style's margins.
    QSize ContentsSize(int logicalIndex) const { return sectionSizeFromContents(logicalIndex); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
