#include "app/TJSONTreeView.h"

#include "app/TJSONDocument.h"
#include "app/TJSONTreeDelegate.h"
#include "app/TJSONTreeHeader.h"
#include "app/TJSONTreeModel.h"
#include "app/TJSONTreeSelectionModel.h"
#include "app/TRowHeightGrip.h"
#include "app/TTreeRowCount.h"
#include "tree/TNodeStore.h"
#include "tree/TNodeStoreObserver.h"
#include "tree/TTreeDisplay.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Counts nesting so that a guard can be taken again while it is held.
class TGuard {
public:
    explicit TGuard(int& depth) : FDepth(depth) { ++FDepth; }
    ~TGuard() { --FDepth; }
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

private:
    int& FDepth;
};

class TFlag {
public:
    explicit TFlag(bool& flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~TFlag() { FFlag = FOld; }
    TFlag(const TFlag&) = delete;
    TFlag& operator=(const TFlag&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

} // namespace

TJSONTreeView::TJSONTreeView(TNodeStore& store, QWidget* parent)
    : QTableView(parent), FStore(store) {
    FElapsed.start();
    FHeader = new TJSONTreeHeader(this);
    setHorizontalHeader(FHeader);
    FModel = new TJSONTreeModel(store, this);
    setModel(FModel);
    QItemSelectionModel* plain = selectionModel();
    FSelection = new TJSONTreeSelectionModel(*FModel, this);
    setSelectionModel(FSelection);
    delete plain;
    // The header asks its selection model whether a whole column is selected each time it
    // paints, at a cost that grows with the square of the selection's ranges (one per parent
    // after select-all). A tree never selects columns, so the header gets a selection of its own.
    FHeader->setSelectionModel(new QItemSelectionModel(FModel, FHeader));
    FDelegate = new TJSONTreeDelegate(*FModel, this);
    setItemDelegate(FDelegate);

    // The rows are a flat list with one height: the vertical header is never shown and sizes
    // no row on its own. It counts the rows through a model of its own, which can hold back
    // the rows of a new document until their first screen is painted.
    FRowCount = new TTreeRowCount(*FModel, this);
    verticalHeader()->setModel(FRowCount);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    UpdateRowHeight();
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShape(QFrame::NoFrame);
    setSortingEnabled(false);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    FEditTimer = new QTimer(this);
    FEditTimer->setSingleShot(true);
    FEditTimer->setInterval(kEditDelayMs);
    connect(FEditTimer, &QTimer::timeout, this, &TJSONTreeView::DelayedEdit);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(true); // Tab reaches keyPressEvent instead of leaving the tree

    BlendSelectionColours();
    new TRowHeightGrip(*this);

    FHeader->setSectionsClickable(true);
    FHeader->setSectionsMovable(true);
    FHeader->setSortIndicatorShown(true);
    FHeader->setSortIndicator(-1, Qt::AscendingOrder);
    // Name is 250 wide; Value (375 at the design width) takes whatever width remains.
    FHeader->setStretchLastSection(true);
    FHeader->setDefaultSectionSize(375);
    FHeader->resizeSection(0, 250);

    connect(FHeader, &TJSONTreeHeader::HeaderClick, this, &TJSONTreeView::vtJSONHeaderClick);
    connect(FHeader, &TJSONTreeHeader::HeightChanged, this, [this] { updateGeometries(); });
    connect(FModel, &TJSONTreeModel::StoreExpansionChanged, this, &TJSONTreeView::OnStoreExpansion);
    connect(FModel, &TJSONTreeModel::StoreSelectionChanged, this, &TJSONTreeView::OnStoreSelection);
    connect(FModel, &TJSONTreeModel::StoreFocusChanged, this, &TJSONTreeView::OnStoreFocus);
    connect(FModel, &TJSONTreeModel::StoreBracketOpening, this, &TJSONTreeView::OnBracketOpening);
    connect(FModel, &TJSONTreeModel::StoreBracketClosed, this, &TJSONTreeView::OnBracketClosed);
    connect(FModel, &TJSONTreeModel::TextAccepted, this, &TJSONTreeView::vtJSONNewText);
    connect(FSelection, &TJSONTreeSelectionModel::SelectionApplied, this,
            &TJSONTreeView::vtJSONChange);
    // Qt moves the current index off rows that go away; the store decides where the focus is.
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (NodeOf(currentIndex()) != FStore.FocusedNode()) {
            SyncCurrent();
        }
    });
    // Row numbers move with every change of the rows: the hot row is found again at the
    // mouse's next move.
    const auto forgetHot = [this] { FHotRow = -1; };
    connect(FModel, &QAbstractItemModel::rowsInserted, this, forgetHot);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, forgetHot);
    connect(FModel, &QAbstractItemModel::modelReset, this, forgetHot);
    // A store that already holds a document is shown as it stands.
    if (!FModel->Frozen()) {
        SyncSelection();
        SyncCurrent();
    }
}

TJSONTreeView::~TJSONTreeView() {
    // The model leaves the store's observers before the view is gone.
    setModel(nullptr);
    delete FModel;
    FModel = nullptr;
}

TNodeId TJSONTreeView::NodeOf(const QModelIndex& index) const {
    return FModel->NodeOf(index);
}

QModelIndex TJSONTreeView::IndexOf(TNodeId node, int column) const {
    return FModel->IndexOf(node, column);
}

void TJSONTreeView::SetDocument(TJSONDocument* document) {
    FDocument = document;
    FModel->SetDocument(document);
}

TNodeId TJSONTreeView::ChildsParent() const {
    return FModel->ChildsParent();
}

qint64 TJSONTreeView::Now() const {
    return FClock ? FClock() : FElapsed.elapsed();
}

void TJSONTreeView::PaintAheadRows(QPainter& painter) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect rect(QPoint(0, 0), option.decorationSize);
    for (const int image : {TTreeDisplay::kImageBoolean, TTreeDisplay::kImageNull,
                            TTreeDisplay::kImageString, TTreeDisplay::kImageNumber}) {
        // The sizes and modes of TJSONTreeDelegate::paint: the delegate's option asks for the
        // size, the cell paints the icon.
        const QIcon icon = FModel->ImageIcon(image);
        icon.actualSize(option.decorationSize, QIcon::Normal, QIcon::Off);
        icon.paint(&painter, rect, option.decorationAlignment, QIcon::Normal, QIcon::On);
    }
    QString ascii;
    for (char c = ' '; c < '\x7f'; ++c) {
        ascii += QLatin1Char(c);
    }
    QFont font = option.font;
    for (const bool bold : {false, true}) {
        font.setBold(bold);
        painter.setFont(font);
        painter.drawText(QPoint(0, rect.bottom()), ascii);
    }
}

// --- Rows deferred to the first paint ---

void TJSONTreeView::DeferRowsOfNextReset() {
    if (verticalScrollBar()->value() != 0) {
        return;
    }
    // As many rows as the tallest screen shows, and one that is cut.
    int height = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        height = std::max(height, screen->geometry().height());
    }
    FRowCount->HoldNextReset(std::max(height, viewport()->height()) / std::max(RowHeight(), 1) + 2);
}

bool TJSONTreeView::RowsDeferred() const {
    // Qt lays the view out while the constructor sets it up, before the header's model exists.
    return FRowCount && FRowCount->Holding();
}

void TJSONTreeView::ReleaseRows() {
    if (RowsDeferred()) {
        FRowCount->Release();
        // Whatever released them (a scroll to a far row) places itself by the whole range.
        updateGeometries();
    }
}

void TJSONTreeView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The screen is painted; the header takes the rest of the rows at the next turn of the
    // event loop, once the window's paint has reached the screen.
    if (RowsDeferred() && !FReleasePosted) {
        FReleasePosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FReleasePosted = false;
                ReleaseRows();
            },
            Qt::QueuedConnection);
    }
}

void TJSONTreeView::updateGeometries() {
    QTableView::updateGeometries();
    if (!RowsDeferred()) {
        return;
    }
    const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    const int viewportHeight = viewport()->height();
    if (viewportHeight / rowHeight + 1 >= FRowCount->Shown()) {
        ReleaseRows(); // the rows held back would be on screen
        return;
    }
    // The scroll bar as the header would set it with every row: the same page, the whole range.
    const int rows = FModel->rowCount();
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        bar->setRange(0, std::max(rows - std::max(viewportHeight / rowHeight, 1), 0));
    } else {
        bar->setRange(0, std::max(rows * rowHeight - viewportHeight, 0));
    }
}

void TJSONTreeView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Only a row that is on screen already needs none of the rows held back.
    if (RowsDeferred() &&
        (hint != EnsureVisible || verticalScrollBar()->value() != 0 || !index.isValid() ||
         (index.row() + 1) * verticalHeader()->defaultSectionSize() > viewport()->height())) {
        ReleaseRows();
    }
    QTableView::scrollTo(index, hint);
}

void TJSONTreeView::scrollContentsBy(int dx, int dy) {
    if (dy != 0) {
        ReleaseRows();
    }
    QTableView::scrollContentsBy(dx, dy);
}

// --- Selection ---

void TJSONTreeView::SyncSelection() {
    FSelection->ShowStoreSelection();
}

void TJSONTreeView::OnStoreSelection(TNodeId node) {
    if (FApplying || FSelection->Applying()) {
        return;
    }
    FSelection->ScheduleShowStoreSelection();
    emit vtJSONChange(node != kNoNode ? node : FStore.FirstSelected());
}

void TJSONTreeView::SelectAllOnView() {
    {
        TFlag applying(FApplying);
        FStore.SelectAllOnView();
    }
    SyncSelection();
    emit vtJSONChange(FStore.FirstSelected());
}

// --- Focus ---

void TJSONTreeView::SyncCurrent() {
    if (FModel->Frozen()) {
        return;
    }
    TGuard syncing(FSyncing);
    const int column = std::max(FStore.FocusedColumn(), 0);
    const QModelIndex index = IndexOf(FStore.FocusedNode(), column);
    if (index == FSelection->currentIndex()) {
        return;
    }
    // A focus set by the program does not expand or scroll the tree.
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    FSelection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    setAutoScroll(scroll);
}

void TJSONTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current != FDelayedEdit) {
        FEditTimer->stop();
    }
    if (FSyncing || FModel->Frozen() || FModel->Changing()) {
        return;
    }
    const TNodeId node = current.isValid() ? NodeOf(current) : kNoNode;
    const int column = current.isValid() ? current.column() : FStore.FocusedColumn();
    if (node == FStore.FocusedNode() && column == FStore.FocusedColumn()) {
        return;
    }
    {
        TFlag applying(FApplying);
        FStore.SetFocus(node, column);
    }
    emit vtJSONFocusChanged(node, column);
}

void TJSONTreeView::OnStoreFocus(TNodeId node, int column) {
    if (FApplying) {
        return;
    }
    SyncCurrent();
    emit vtJSONFocusChanged(node, column);
}

// --- Expansion ---

void TJSONTreeView::SetNodeExpanded(TNodeId node, bool expanded) {
    if (node == TNodeStore::kRoot || FModel->Frozen() || FStore.Expanded(node) == expanded) {
        return;
    }
    // The model follows the store's notification and tells it back (OnStoreExpansion).
    FStore.SetExpanded(node, expanded);
}

bool TJSONTreeView::IsNodeExpanded(TNodeId node) const {
    if (node == TNodeStore::kRoot || !FStore.IsValid(node) || !FStore.Expanded(node)) {
        return false;
    }
    const int row = FModel->RowOf(node);
    const TNodeId next = FModel->NodeAt(row + 1);
    return row >= 0 && next != kNoNode && FStore.Parent(next) == node;
}

void TJSONTreeView::ToggleExpanded(TNodeId node) {
    if (FModel->HasVisibleChildren(node)) {
        SetNodeExpanded(node, !FStore.Expanded(node));
    }
}

void TJSONTreeView::ExpandSubtree(TNodeId node) {
    if (node == TNodeStore::kRoot || !FStore.HasChildren(node)) {
        return;
    }
    {
        // One bracket: the rows are listed once, not once per expanded node.
        TNodeStore::TUpdateGuard bracket(FStore);
        for (TNodeId n = node; n != kNoNode; n = FStore.Next(n, node)) {
            if (FStore.HasChildren(n)) {
                FStore.SetExpanded(n, true);
            }
        }
    }
    emit vtJSONExpanded(node);
}

void TJSONTreeView::OnStoreExpansion(TNodeId node) {
    if (FModel->RowOf(node) < 0) {
        return; // below a collapsed node it shows when that node is expanded
    }
    // Nodes that came on view may be selected; the focused one may be among them.
    if (FStore.SelectedCount() > 0) {
        SyncSelection();
    }
    if (NodeOf(currentIndex()) != FStore.FocusedNode()) {
        SyncCurrent();
    }
    if (FStore.Expanded(node)) {
        emit vtJSONExpanded(node);
    } else {
        emit vtJSONCollapsed(node);
    }
}

void TJSONTreeView::FullExpand() {
    FStore.ExpandAll();
}

void TJSONTreeView::FullCollapse() {
    FStore.CollapseAll();
}

int TJSONTreeView::Indentation() const {
    return style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
}

int TJSONTreeView::BranchWidth(TNodeId node) const {
    // Top-level nodes have their expand mark too, as a tree with decorated roots.
    return node == TNodeStore::kRoot ? 0 : Indentation() * (FStore.Level(node) + 1);
}

TNodeId TJSONTreeView::MarkAt(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.column() != kColumnName) {
        return kNoNode;
    }
    const TNodeId node = NodeOf(index);
    if (!FModel->HasVisibleChildren(node)) {
        return kNoNode;
    }
    const int right = FHeader->sectionViewportPosition(kColumnName) + BranchWidth(node);
    const int left = right - Indentation();
    const int column = FHeader->sectionViewportPosition(kColumnName);
    const int columnRight = column + FHeader->sectionSize(kColumnName);
    return pos.x() >= left && pos.x() < right && pos.x() < columnRight ? node : kNoNode;
}

QModelIndex TJSONTreeView::indexBelow(const QModelIndex& index) const {
    return index.isValid() ? FModel->index(index.row() + 1, index.column()) : QModelIndex();
}

QModelIndex TJSONTreeView::indexAbove(const QModelIndex& index) const {
    return index.isValid() ? FModel->index(index.row() - 1, index.column()) : QModelIndex();
}

// --- Bulk changes ---

void TJSONTreeView::OnBracketOpening() {
    // A bulk change lays the rows out again: the header must know them all before it.
    ReleaseRows();
    const QModelIndex top = indexAt(QPoint(1, 1));
    FTopNode = top.isValid() ? NodeOf(top) : kNoNode;
}

void TJSONTreeView::OnBracketClosed(unsigned changes, bool reset) {
    // A bracket without a reset leaves no request for a later one.
    if (FRowCount) {
        FRowCount->Disarm();
    }
    if (reset || (changes & TNodeStoreObserver::kSelection)) {
        SyncSelection();
    }
    if (reset || (changes & TNodeStoreObserver::kFocus)) {
        SyncCurrent();
    }
    if (reset && FTopNode != kNoNode && FStore.IsValid(FTopNode) && FStore.IsOnView(FTopNode)) {
        scrollTo(IndexOf(FTopNode), QAbstractItemView::PositionAtTop);
    }
    FTopNode = kNoNode;
    if (changes & TNodeStoreObserver::kSelection) {
        emit vtJSONChange(FStore.FirstSelected());
    }
    if (changes & TNodeStoreObserver::kFocus) {
        emit vtJSONFocusChanged(FStore.FocusedNode(), FStore.FocusedColumn());
    }
    emit vtJSONBulkChange(changes);
}

// --- Sorting ---

void TJSONTreeView::vtJSONHeaderClick(int column, Qt::MouseButton button) {
    if (button != Qt::LeftButton || FModel->Frozen() || column < 0 || column > 1) {
        return;
    }
    FSortColumn = column;
    FSortAscending = !FSortAscending;
    const int direction = FSortAscending ? 1 : -1;
    TNodeStore& store = FStore;
    const auto compare = [&store, column, direction](TNodeId a, TNodeId b) {
        const int order = TTreeDisplay::vtJSONCompareNodes(store, a, b, column);
        return order < 0 ? -direction : order > 0 ? direction : 0;
    };
    // With a document the sort is a step of its history.
    if (FDocument) {
        FDocument->SortTree(compare);
    } else {
        store.SortTree(compare);
    }
    FHeader->setSortIndicator(column, SortDirection());
}

void TJSONTreeView::ForgetSort() {
    FSortColumn = -1;
    FSortAscending = true;
    FHeader->setSortIndicator(-1, Qt::AscendingOrder);
}

// --- Searching ---

void TJSONTreeView::keyboardSearch(const QString& text) {
    if (text.isEmpty() || FModel->Frozen()) {
        return;
    }
    const qint64 now = Now();
    const bool fresh = FSearch.isEmpty() || now - FLastSearchKey > kSearchTimeoutMs;
    FLastSearchKey = now;
    if (fresh) {
        FSearch.clear();
    }
    FSearch += text;
    const QByteArray typedBytes = FSearch.toUtf8();
    const std::string_view typed(typedBytes.constData(),
                                 static_cast<std::size_t>(typedBytes.size()));

    // A search that grows starts at the focused node; a new one after it, so typing the same
    // letter again moves on to the next match.
    const TNodeId focused = FStore.FocusedNode();
    const bool focusedOnView = focused != kNoNode && FStore.IsOnView(focused);
    TNodeId begin = focusedOnView ? focused : FStore.FirstOnView();
    if (focusedOnView && fresh) {
        begin = FStore.NextOnView(focused);
        if (begin == kNoNode) {
            begin = FStore.FirstOnView();
        }
    }
    if (begin == kNoNode) {
        return;
    }
    const int column = FStore.FocusedColumn();
    TNodeId n = begin;
    do {
        TDisplayNode shown;
        shown.Name = FStore.Name(n);
        shown.Value = FStore.Value(n);
        if (TTreeDisplay::vtJSONIncrementalSearch(TTreeDisplay::SearchText(shown, column), typed) ==
            0) {
            const QModelIndex index = IndexOf(n, std::max(column, 0));
            if (index.isValid()) {
                FSelection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
                scrollTo(index);
            }
            return;
        }
        n = FStore.NextOnView(n);
        if (n == kNoNode) {
            n = FStore.FirstOnView();
        }
    } while (n != begin);
}

// --- Input ---

void TJSONTreeView::keyPressEvent(QKeyEvent* event) {
    if (FModel->Frozen()) {
        event->ignore();
        return;
    }
    ReleaseRows();
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        SelectAllOnView();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        MoveFocusedCell(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers plain = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Left and Right never move the selection sideways; what they do not do in the tree
        // they do between the columns.
        const bool right = event->key() == Qt::Key_Right;
        if (plain == Qt::NoModifier && !MoveFocusedColumn(right)) {
            StepInTree(right);
        }
        event->accept();
        return;
    }
    // +, - and * are typed with Shift on many keyboards, or on the keypad.
    const TNodeId current = NodeOf(currentIndex());
    if ((plain & ~Qt::ShiftModifier) == Qt::NoModifier && current != TNodeStore::kRoot &&
        (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus ||
         event->key() == Qt::Key_Asterisk)) {
        if (event->key() == Qt::Key_Asterisk) {
            ExpandSubtree(current);
        } else {
            SetNodeExpanded(current, event->key() == Qt::Key_Plus);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TJSONTreeView::StepInTree(bool right) {
    const QModelIndex current = currentIndex();
    const TNodeId node = NodeOf(current);
    if (node == TNodeStore::kRoot) {
        return false;
    }
    QModelIndex target;
    if (right) {
        if (!FModel->HasVisibleChildren(node)) {
            return false;
        }
        if (!FStore.Expanded(node)) {
            SetNodeExpanded(node, true);
            return true;
        }
        target = indexBelow(current);
    } else {
        if (FStore.Expanded(node) && FModel->HasVisibleChildren(node)) {
            SetNodeExpanded(node, false);
            return true;
        }
        target = FModel->IndexOf(FStore.Parent(node), current.column());
    }
    if (!target.isValid()) {
        return false;
    }
    FSelection->setCurrentIndex(target,
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
    return true;
}

QModelIndex TJSONTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Without a current cell (the focus coming in) the move finds the first one on screen.
    if (currentIndex().isValid()) {
        ReleaseRows();
    }
    // Home and End go to the first and last node, as in a tree, not along the row.
    if (cursorAction == MoveHome || cursorAction == MoveEnd) {
        const int column = currentIndex().isValid() ? currentIndex().column() : kColumnName;
        const int rows = FModel->rowCount();
        return rows == 0 ? QModelIndex()
                         : FModel->index(cursorAction == MoveHome ? 0 : rows - 1, column);
    }
    if (cursorAction == MoveLeft || cursorAction == MoveRight) {
        return currentIndex();
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

bool TJSONTreeView::MoveFocusedColumn(bool right) {
    // The focus is per cell: Left and Right move it between the columns where they have
    // nothing else to do (Right on a node without rows below it, Left off the first column).
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return false;
    }
    const int visual = FHeader->visualIndex(current.column());
    const int target = visual + (right ? 1 : -1);
    if (target < 0 || target >= FHeader->count() ||
        (right && FModel->HasVisibleChildren(NodeOf(current)))) {
        return false;
    }
    const QModelIndex next = current.siblingAtColumn(FHeader->logicalIndex(target));
    if (!next.isValid()) {
        return false;
    }
    FSelection->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    return true;
}

void TJSONTreeView::MoveFocusedCell(bool forward) {
    const QModelIndex current = currentIndex();
    const int columns = FHeader->count();
    if (!current.isValid()) {
        const QModelIndex first = FModel->index(0, FHeader->logicalIndex(0));
        if (first.isValid()) {
            FSelection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        }
        return;
    }
    const int visual = FHeader->visualIndex(current.column()) + (forward ? 1 : -1);
    QModelIndex next;
    if (visual >= 0 && visual < columns) {
        next = current.siblingAtColumn(FHeader->logicalIndex(visual));
    } else {
        // On to the next node on view, or back to the previous one, at its far column.
        const QModelIndex row = forward ? indexBelow(current.siblingAtColumn(0))
                                        : indexAbove(current.siblingAtColumn(0));
        if (row.isValid()) {
            next = row.siblingAtColumn(FHeader->logicalIndex(forward ? 0 : columns - 1));
        }
    }
    if (next.isValid()) {
        // The focus moves; the selection stays as it is.
        FSelection->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
        scrollTo(next);
    }
}

void TJSONTreeView::mousePressEvent(QMouseEvent* event) {
    ReleaseRows();
    FPressCurrent = currentIndex();
    FMarkPressed = false;
    if (event->button() == Qt::LeftButton) {
        // A press on an expand mark expands or collapses; it selects nothing.
        const TNodeId node = MarkAt(event->position().toPoint());
        if (node != kNoNode) {
            FMarkPressed = true;
            ToggleExpanded(node);
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void TJSONTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (FMarkPressed) {
        FMarkPressed = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TJSONTreeView::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    const QModelIndex hot = indexAt(event->position().toPoint());
    SetHotRow(hot.isValid() ? hot.row() : -1);
    // The hand over the hot node.
    if (hot.isValid()) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TJSONTreeView::SetHotRow(int row) {
    if (row == FHotRow) {
        return;
    }
    // The whole row is hot, both cells and the indentation.
    for (const int r : {FHotRow, row}) {
        if (r >= 0) {
            viewport()->update(0, rowViewportPosition(r), viewport()->width(), rowHeight(r));
        }
    }
    FHotRow = row;
}

void TJSONTreeView::UpdateRowHeight() {
    const int height = RowHeight();
    if (verticalHeader()->defaultSectionSize() != height) {
        verticalHeader()->setDefaultSectionSize(height);
    }
}

void TJSONTreeView::leaveEvent(QEvent* event) {
    SetHotRow(-1);
    viewport()->unsetCursor();
    QTableView::leaveEvent(event);
}

void TJSONTreeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        FModel->Retranslate();
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        UpdateRowHeight();
    }
    QTableView::changeEvent(event);
}

bool TJSONTreeView::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange) {
        BlendSelectionColours();
    }
    return QTableView::event(event);
}

void TJSONTreeView::BlendSelectionColours() {
    // The selection is shown blended: a light tint of the desktop's highlight over the cell,
    // with the text keeping its colour. The branch area takes the same tint.
    QPalette palette = QApplication::palette(this);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = palette.color(group, QPalette::Highlight);
        const QColor base = palette.color(group, QPalette::Base);
        constexpr int kWeight = 110; // of 255
        const auto mix = [](int a, int b) { return (a * (255 - kWeight) + b * kWeight) / 255; };
        palette.setColor(group, QPalette::Highlight,
                         QColor(mix(base.red(), highlight.red()),
                                mix(base.green(), highlight.green()),
                                mix(base.blue(), highlight.blue())));
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    // Levels are written in the desktop's grey text colour; keep it readable on the level
    // colours and on the selection tint.
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     QColor((text.red() * 55 + base.red() * 45) / 100,
                            (text.green() * 55 + base.green() * 45) / 100,
                            (text.blue() * 55 + base.blue() * 45) / 100));
    setPalette(palette);
}

bool TJSONTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == QAbstractItemView::SelectedClicked) {
        // A click edits only the cell that was focused before it, and only after the editing
        // delay (Qt's own waits a whole double-click interval); a double click cancels it.
        if (index != FPressCurrent || !(FModel->flags(index) & Qt::ItemIsEditable)) {
            return false;
        }
        FDelayedEdit = index;
        FEditTimer->start();
        return true;
    }
    return QTableView::edit(index, trigger, event);
}

int TJSONTreeView::RowHeight() const {
    if (FDelegate->UserRowHeight() > 0) {
        return FDelegate->UserRowHeight();
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return TJSONTreeDelegate::RowHeight(option);
}

void TJSONTreeView::SetRowHeight(int height) {
    height = std::clamp(height, kMinRowHeight, kMaxRowHeight);
    if (height == RowHeight()) {
        return;
    }
    FDelegate->SetUserRowHeight(height);
    UpdateRowHeight();
}

void TJSONTreeView::FitRowHeight() {
    if (FDelegate->UserRowHeight() == 0) {
        return;
    }
    FDelegate->SetUserRowHeight(0);
    UpdateRowHeight();
}

bool TJSONTreeView::EditPending() const {
    return FEditTimer->isActive();
}

void TJSONTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    FEditTimer->stop();
    if (event->button() == Qt::LeftButton) {
        // The second click on an expand mark toggles again, as a press there does; a double
        // click elsewhere on a node with children expands or collapses it.
        const TNodeId mark = MarkAt(event->position().toPoint());
        if (mark != kNoNode) {
            FMarkPressed = true;
            ToggleExpanded(mark);
            event->accept();
            return;
        }
        const QModelIndex index = indexAt(event->position().toPoint());
        QTableView::mouseDoubleClickEvent(event);
        if (index.isValid()) {
            ToggleExpanded(NodeOf(index));
        }
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TJSONTreeView::DelayedEdit() {
    const QModelIndex index = FDelayedEdit;
    FDelayedEdit = QPersistentModelIndex();
    if (index.isValid() && index == currentIndex() && state() != EditingState) {
        QTableView::edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    }
}

bool TJSONTreeView::EditNode() {
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !(FModel->flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    return QTableView::edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

void TJSONTreeView::ScrollIntoView(TNodeId node, bool center) {
    if (FModel->Frozen() || node == TNodeStore::kRoot || !FStore.IsValid(node) ||
        !FModel->InModel(node)) {
        return;
    }
    // A node below collapsed ones is brought on view by expanding them.
    std::vector<TNodeId> closed;
    for (TNodeId a = FStore.Parent(node); a != TNodeStore::kRoot; a = FStore.Parent(a)) {
        if (!FStore.Expanded(a)) {
            closed.push_back(a);
        }
    }
    if (closed.size() > kFewExpansions) {
        {
            TNodeStore::TUpdateGuard bracket(FStore); // the rows are listed once
            for (const TNodeId a : closed) {
                FStore.SetExpanded(a, true);
            }
        }
        emit vtJSONExpanded(closed.back());
    } else {
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
            FStore.SetExpanded(*it, true);
        }
    }
    const QModelIndex index = IndexOf(node);
    if (index.isValid()) {
        scrollTo(index,
                 center ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    }
}
