#pragma once

#include <QStyledItemDelegate>

#include <string>

class QFont;
class QPalette;
class QWidget;
class TJSONTreeModel;

// Paints the tree's cells. A Name cell gets its level colour (leaves only), the type icon and
// its marked-up text drawn through DrawHTML; a Value cell is drawn as single-line text. The
// selection is blended over the cell instead of replacing its colours, and no focus rectangle
// is drawn. A cell whose text is cut off shows the full text as its tooltip. An editor closed
// without typing hands nothing back.
class TJSONTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TJSONTreeDelegate(TJSONTreeModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // The width the marked-up text takes in `font`, in pixels.
    static int MarkupWidth(const std::string& markup, const QFont& font, const QPalette& palette,
                           const QWidget* widget);

private:
    // The width a cell needs to show its whole content.
    int NeededWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    TJSONTreeModel& FModel;
};
