#pragma once

#include "tree/TNodeData.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTableView>

#include <functional>

class QPainter;
class QTimer;
class TJSONDocument;
class TJSONTreeDelegate;
class TJSONTreeHeader;
class TJSONTreeModel;
class TJSONTreeSelectionModel;
class TNodeStore;
class TTreeRowCount;

// The main tree vtJSON: a view of the node store with the columns Name and Value. The store is
// the truth for expansion, selection and focus; the view shows it and hands every change the
// user makes back to it. It is a table of the nodes on view (TJSONTreeModel's flat rows), so
// laying it out costs what one screen does, however many nodes are expanded; the tree's
// indentation, lines and expand marks are drawn by the delegate:
//  - expansion follows the store's flags, also after a bulk change; a click on a node's expand
//    mark, a double click on the node, Right/Left, + and - expand or collapse it in the store,
//    * expands its whole subtree;
//  - only siblings of one parent are selected together (a click in another branch starts a new
//    selection there); hidden nodes stay selected until a plain click replaces the selection;
//  - focus is per cell: the store's focused node and column are the view's current index;
//    Left and Right move it between the columns where they would do nothing else;
//  - a left click on a header sorts the whole tree by that column, naturally, with the
//    direction flipping on every click;
//  - typing searches the nodes on view by the stored text of the focused column;
//  - Ctrl+A selects every node on view, across parents (the one selection that spans them);
//  - the tree keeps the Tab key: Tab moves the focus to the next cell (the next column, then
//    the first column of the next node on view), Shift+Tab back;
//  - tree lines and expand buttons stay inside the Name column.
// The store must outlive the view.
class TJSONTreeView : public QTableView {
    Q_OBJECT
public:
    // Typed characters add to the search text until this long passes without typing.
    static constexpr qint64 kSearchTimeoutMs = 3000;
    // A click on the focused cell opens its editor after this long.
    static constexpr int kEditDelayMs = 250;
    // More expansions than this at once are made in one update bracket.
    static constexpr std::size_t kFewExpansions = 8;

    explicit TJSONTreeView(TNodeStore& store, QWidget* parent = nullptr);
    ~TJSONTreeView() override;

    TNodeStore& Store() const { return FStore; }
    TJSONTreeModel* JSONModel() const { return FModel; }
    TJSONTreeHeader* JSONHeader() const { return FHeader; }
    QHeaderView* header() const { return horizontalHeader(); }

    // The node of an index (kRoot for the invalid index) and the index of a node (invalid when
    // it is no row, being hidden itself or below a hidden node).
    TNodeId NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(TNodeId node, int column = 0) const;

    // The document whose FChildsParent is drawn red; it must outlive the view.
    void SetDocument(TJSONDocument* document);
    TNodeId ChildsParent() const;

    // The sort column (-1 before the first sort) and the direction of the last sort.
    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortDirection() const {
        return FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    // A click on a header: only the left button sorts; the column becomes the sort column and
    // the direction flips (it starts ascending, so the first sort is descending).
    void vtJSONHeaderClick(int column, Qt::MouseButton button);
    // A new document: no sort column and ascending again, and no sort arrow.
    void ForgetSort();

    // Expands or collapses every node through the store.
    void FullExpand();
    void FullCollapse();
    // Expands or collapses one node through the store.
    void SetNodeExpanded(TNodeId node, bool expanded);
    // True when the node is on view and its children are shown below it.
    bool IsNodeExpanded(TNodeId node) const;
    // The width of one level of indentation, and the width of a node's indentation with its
    // expand mark (the part of the Name cell before its icon).
    int Indentation() const;
    int BranchWidth(TNodeId node) const;
    // The row under the mouse, -1 when none (the whole row is shown hot).
    int HotRow() const { return FHotRow; }
    // The rows after and before an index's row, in the index's column.
    QModelIndex indexBelow(const QModelIndex& index) const;
    QModelIndex indexAbove(const QModelIndex& index) const;
    // Scrolls so that the node is on screen, centred when asked; collapsed ancestors are
    // expanded first.
    void ScrollIntoView(TNodeId node, bool center);
    // The height of every row; the user sets it by dragging a row's lower edge (TRowHeightGrip)
    // within kMinRowHeight..kMaxRowHeight, and a double click on the edge fits it again.
    static constexpr int kMinRowHeight = 8;
    static constexpr int kMaxRowHeight = 256;
    int RowHeight() const;
    void SetRowHeight(int height);
    void FitRowHeight();

    // Opens the editor on the focused cell when that cell may be edited; true when it opened.
    bool EditNode();
    // True while a click on the focused cell waits out the editing delay.
    bool EditPending() const;

    // The text typed so far for the incremental search.
    const QString& SearchText() const { return FSearch; }
    // The clock of the search timeout in milliseconds (tests put in their own).
    void SetClock(std::function<qint64()> clock) { FClock = std::move(clock); }
    void keyboardSearch(const QString& text) override;

    // Shows the store's selection now (it is otherwise brought over at the next turn of the
    // event loop after a change that did not come from the view).
    void SyncSelection();

    // The rows of the next reset reach the hidden vertical header, which keeps a record per row,
    // only after the view has painted them, or as soon as something needs them sooner (a
    // scroll, a key, a click, a change of the rows): a new document's first screen then does
    // not wait for the header to take in millions of rows. Nothing while the view is scrolled
    // away from its top.
    void DeferRowsOfNextReset();
    // True while rows of the last reset wait for their place in the vertical header.
    bool RowsDeferred() const;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Draws with `painter` what the rows draw of any document, so that their first paint finds
    // it made: the type icons (their SVG, with the fonts of its text) and the printable ASCII
    // characters in the tree's font, plain and bold.
    void PaintAheadRows(QPainter& painter);

signals:
    // The selection changed; `node` is the node that changed, or the first selected node when
    // several changed at once (kNoNode when nothing is selected and no single node changed).
    void vtJSONChange(TNodeId node);
    // The focused node or column changed.
    void vtJSONFocusChanged(TNodeId node, int column);
    // A node on view was expanded or collapsed, or its subtree expanded by the view in one
    // go (*, scrolling to a deep node); not told for the store's own bulk changes (see
    // vtJSONBulkChange).
    void vtJSONExpanded(TNodeId node);
    void vtJSONCollapsed(TNodeId node);
    // An edit of a cell was accepted with this text (the view stores nothing itself).
    void vtJSONNewText(TNodeId node, int column, const QString& text);
    // The store's update bracket closed; `changes` holds TNodeStoreObserver's kinds.
    void vtJSONBulkChange(unsigned changes);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

private:
    void SyncCurrent();
    void DelayedEdit();
    void OnStoreExpansion(TNodeId node);
    // The node whose expand mark is at `pos` in the viewport, kNoNode when none.
    TNodeId MarkAt(const QPoint& pos) const;
    void ToggleExpanded(TNodeId node);
    void ExpandSubtree(TNodeId node);
    // Left and Right in the Name column: collapse or go to the parent, expand or go to the
    // first child. True when the key did something.
    bool StepInTree(bool right);
    void SetHotRow(int row);
    void UpdateRowHeight();
    void OnStoreSelection(TNodeId node);
    void OnStoreFocus(TNodeId node, int column);
    void OnBracketOpening();
    void OnBracketClosed(unsigned changes, bool reset);
    void SelectAllOnView();
    bool MoveFocusedColumn(bool right);
    void MoveFocusedCell(bool forward);
    qint64 Now() const;
    void BlendSelectionColours();
    void ReleaseRows();

    TNodeStore& FStore;
    TJSONTreeModel* FModel = nullptr;
    TJSONTreeSelectionModel* FSelection = nullptr;
    TTreeRowCount* FRowCount = nullptr; // the vertical header's model
    bool FReleasePosted = false;
    TJSONTreeHeader* FHeader = nullptr;
    TJSONTreeDelegate* FDelegate = nullptr;

    int FSortColumn = -1;
    bool FSortAscending = true;

    QString FSearch;
    qint64 FLastSearchKey = 0;
    std::function<qint64()> FClock;
    QElapsedTimer FElapsed;

    int FSyncing = 0;       // the view follows the store: nothing goes back to it
    bool FApplying = false; // the view is changing the store: its notifications are expected
    TNodeId FTopNode = kNoNode;
    int FHotRow = -1;
    bool FMarkPressed = false; // the press went to an expand mark: its release selects nothing
    QPersistentModelIndex FPressCurrent;
    QPersistentModelIndex FDelayedEdit;
    QTimer* FEditTimer = nullptr;
    TJSONDocument* FDocument = nullptr;
};
