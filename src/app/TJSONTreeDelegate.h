#pragma once

#include <QStyledItemDelegate>

#include <cstddef>
#include <string>

class QFont;
class QPalette;
class QWidget;
class TJSONTreeModel;

// Paints the tree's cells. On the view's own screen a Name cell begins with the node's
// indentation, its branch lines and expand mark (as the style draws a tree's branches), then
// gets its level colour (leaves only), the type icon and its marked-up text drawn through
// DrawHTML; a cell painted elsewhere (a printout) is handed its room already indented; a Value cell
// is drawn as single-line text, elided. Nothing a cell paints leaves its column. The selection is
// blended over the cell instead of replacing its colours, and no focus rectangle is drawn. Every
// row is RowHeight high. A cell whose text is cut off (by the column's edge, a line break or its
// length) shows the text as its tooltip, wrapped to the screen. An editor closed without typing
// hands nothing back.
class TJSONTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TJSONTreeDelegate(TJSONTreeModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The editor takes a text of any length: a line edit would cut a long value at 32,767
    // characters, and accepting it would store the cut text. A text longer than
    // kShortEditBytes gets a TLongLineEdit, which lays out only what it shows (a line edit lays
    // out and shapes the whole text at every key: seconds and hundreds of megabytes for ten
    // megabytes of text).
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    // A Name cell's editor leaves the indentation free; a long text's editor reaches the
    // view's right edge.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Up to this many bytes of stored text are edited in a line edit.
    static constexpr std::size_t kShortEditBytes = 8192;

    // The height that fits every row: the type icons' or the font's line, whichever is taller,
    // and a pixel above and below.
    static int RowHeight(const QStyleOptionViewItem& option);
    // The height the user gave the rows, 0 for the fitting one.
    int UserRowHeight() const { return FUserRowHeight; }
    void SetUserRowHeight(int height) { FUserRowHeight = height; }

    // The width the marked-up text takes in `font`, in pixels.
    static int MarkupWidth(const std::string& markup, const QFont& font, const QPalette& palette,
                           const QWidget* widget);

private:
    // The width of the cell's indentation and expand mark on the tree view, 0 for other cells.
    int BranchWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Draws the indentation of a Name cell on the view: its background as a tree row's, then
    // the branch of each level.
    void PaintBranches(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                       const QModelIndex& index, bool selected, bool hot) const;
    // True when the cell's stored text is too long for a line edit.
    bool LongText(const QModelIndex& index) const;
    // The width a cell needs to show its whole content.
    int NeededWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    TJSONTreeModel& FModel;
    int FUserRowHeight = 0;
};
