#include "app/TJSONTreeView.h"

#include "app/TJSONDocument.h"
#include "app/TJSONTreeDelegate.h"
#include "app/TJSONTreeHeader.h"
#include "app/TJSONTreeModel.h"
#include "app/TJSONTreeSelectionModel.h"
#include "tree/TNodeStore.h"
#include "tree/TNodeStoreObserver.h"
#include "tree/TTreeDisplay.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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
    : QTreeView(parent), FStore(store) {
    FElapsed.start();
    FHeader = new TJSONTreeHeader(this);
    setHeader(FHeader);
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

    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShape(QFrame::NoFrame);
    setRootIsDecorated(true);
    setExpandsOnDoubleClick(true);
    setAllColumnsShowFocus(false);
    setAnimated(false);
    setSortingEnabled(false);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    FEditTimer = new QTimer(this);
    FEditTimer->setSingleShot(true);
    FEditTimer->setInterval(kEditDelayMs);
    connect(FEditTimer, &QTimer::timeout, this, &TJSONTreeView::DelayedEdit);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTreePosition(kColumnName); // the branches stay with the names when the columns swap
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(true); // Tab reaches keyPressEvent instead of leaving the tree

    BlendSelectionColours();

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
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { OnViewExpansion(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { OnViewExpansion(index, false); });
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
    // A store that already holds a document is shown as it stands.
    if (!FModel->Frozen()) {
        RestoreExpansion(TNodeStore::kRoot);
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
    QTreeView::currentChanged(current, previous);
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

// The view holds as expanded exactly the store's expanded nodes whose ancestors are all
// expanded (and visible). Qt would keep the expansion of the descendants of a collapsed node
// itself and lay them out one by one when it is expanded again, at a cost that grows with the
// square of their number; here they are forgotten on collapse and brought back in bulk.

bool TJSONTreeView::ParentOpen(TNodeId node) const {
    const TNodeId parent = FStore.Parent(node);
    return parent == TNodeStore::kRoot || isExpanded(FModel->RowIndex(parent));
}

void TJSONTreeView::ExpandInView(const std::vector<QModelIndex>& indexes, bool expand) {
    if (indexes.empty()) {
        return;
    }
    TFlag restoring(FRestoring);
    TGuard syncing(FSyncing);
    // Laid out afresh once rather than row by row.
    if (indexes.size() > kFewExpansions) {
        FModel->RequestRelayout();
    }
    for (const QModelIndex& index : indexes) {
        setExpanded(index, expand);
    }
}

void TJSONTreeView::RestoreExpansion(TNodeId subtree) {
    std::vector<QModelIndex> indexes;
    TNodeId n = subtree == TNodeStore::kRoot ? FStore.First() : subtree;
    while (n != kNoNode) {
        if (!FStore.IsVisible(n) || !FStore.HasChildren(n) || !FStore.Expanded(n)) {
            n = FStore.NextSkipChildren(n, subtree);
            continue;
        }
        const QModelIndex index = FModel->RowIndex(n);
        if (index.isValid() && !isExpanded(index)) {
            indexes.push_back(index);
        }
        n = FStore.Next(n, subtree);
    }
    ExpandInView(indexes, true);
}

void TJSONTreeView::ForgetExpansion(TNodeId subtree) {
    std::vector<QModelIndex> indexes;
    TNodeId n = FStore.FirstChild(subtree);
    while (n != kNoNode) {
        const QModelIndex index =
            FStore.IsVisible(n) && FStore.HasChildren(n) ? FModel->RowIndex(n) : QModelIndex();
        if (!index.isValid() || !isExpanded(index)) {
            n = FStore.NextSkipChildren(n, subtree);
            continue;
        }
        indexes.push_back(index);
        n = FStore.Next(n, subtree);
    }
    ExpandInView(indexes, false);
}

void TJSONTreeView::OnViewExpansion(const QModelIndex& index, bool expanded) {
    if (FRestoring || FModel->Frozen()) {
        return;
    }
    const TNodeId node = NodeOf(index);
    if (!FSyncing) {
        TFlag applying(FApplying);
        FStore.SetExpanded(node, expanded);
    }
    if (expanded) {
        RestoreExpansion(node);
        emit vtJSONExpanded(node);
    } else {
        ForgetExpansion(node);
        emit vtJSONCollapsed(node);
    }
}

void TJSONTreeView::OnStoreExpansion(TNodeId node) {
    if (FApplying) {
        return;
    }
    const QModelIndex index = IndexOf(node);
    if (!index.isValid() || isExpanded(index) == FStore.Expanded(node) || !ParentOpen(node)) {
        return; // below a collapsed node it shows when that node is expanded
    }
    TGuard syncing(FSyncing);
    setExpanded(index, FStore.Expanded(node));
}

void TJSONTreeView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QTreeView::rowsInserted(parent, start, end);
    if (FModel->Frozen() || (parent.isValid() && !isExpanded(parent))) {
        return;
    }
    // A node shown again brings its expanded descendants back with it.
    for (int r = start; r <= end; ++r) {
        const TNodeId node = NodeOf(FModel->index(r, 0, parent));
        if (node != TNodeStore::kRoot && FStore.HasChildren(node)) {
            RestoreExpansion(node);
        }
    }
}

void TJSONTreeView::FullExpand() {
    FStore.ExpandAll();
}

void TJSONTreeView::FullCollapse() {
    FStore.CollapseAll();
}

// --- Bulk changes ---

void TJSONTreeView::OnBracketOpening() {
    const QModelIndex top = indexAt(QPoint(1, 1));
    FTopNode = top.isValid() ? NodeOf(top) : kNoNode;
}

void TJSONTreeView::OnBracketClosed(unsigned changes, bool reset) {
    if (reset) {
        RestoreExpansion(TNodeStore::kRoot);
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
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
        event->modifiers() == Qt::NoModifier && MoveFocusedColumn(event->key() == Qt::Key_Right)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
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
        (right && FModel->hasChildren(current.siblingAtColumn(0)))) {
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

void TJSONTreeView::drawBranches(QPainter* painter, const QRect& rect,
                                 const QModelIndex& index) const {
    // A deep node's indentation can be wider than the Name column: its lines and button stay
    // inside the column instead of running over the values.
    painter->save();
    painter->setClipRect(QRect(FHeader->sectionViewportPosition(kColumnName), rect.top(),
                               FHeader->sectionSize(kColumnName), rect.height()),
                         Qt::IntersectClip);
    QTreeView::drawBranches(painter, rect, index);
    painter->restore();
}

void TJSONTreeView::mousePressEvent(QMouseEvent* event) {
    FPressCurrent = currentIndex();
    QTreeView::mousePressEvent(event);
}

void TJSONTreeView::mouseMoveEvent(QMouseEvent* event) {
    QTreeView::mouseMoveEvent(event);
    // The hand over the hot node.
    if (indexAt(event->position().toPoint()).isValid()) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void TJSONTreeView::leaveEvent(QEvent* event) {
    viewport()->unsetCursor();
    QTreeView::leaveEvent(event);
}

void TJSONTreeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        FModel->Retranslate();
    }
    QTreeView::changeEvent(event);
}

bool TJSONTreeView::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange) {
        BlendSelectionColours();
    }
    return QTreeView::event(event);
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
    return QTreeView::edit(index, trigger, event);
}

bool TJSONTreeView::EditPending() const {
    return FEditTimer->isActive();
}

void TJSONTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    FEditTimer->stop();
    QTreeView::mouseDoubleClickEvent(event);
}

void TJSONTreeView::DelayedEdit() {
    const QModelIndex index = FDelayedEdit;
    FDelayedEdit = QPersistentModelIndex();
    if (index.isValid() && index == currentIndex() && state() != EditingState) {
        QTreeView::edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    }
}

bool TJSONTreeView::EditNode() {
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !(FModel->flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    return QTreeView::edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

void TJSONTreeView::ScrollIntoView(TNodeId node, bool center) {
    const QModelIndex index = IndexOf(node);
    if (index.isValid()) {
        scrollTo(index,
                 center ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    }
}
