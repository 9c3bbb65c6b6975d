/*
 * Keeps a flat list of node ids, one per row, in step with the tree store and answers Qt's item
 * view from it. Single store notices patch the list between Qt's begin and end calls; a bracketed
 * batch freezes the model and ends in a repaint or a full relisting. The list may be filled only
 * in part, so code that needs positions or changes rows calls ListAll first. After a change
 * FRowCount and the reverse lookup are corrected before the end call, because views read the model
 * again from there. Each index carries its node id, so cell data is read by node, not by row.
 */
#include "app/TJSONTreeModel.h"

#include "app/TImageList.h"
#include "app/TJSONDocument.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"
#include "tree/TTreeEditing.h"

#include <QColor>

#include <algorithm>

namespace {

QString Utf8(const std::string& text) {
    // The length is passed along, so a NUL character inside the text does not cut it short.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TJSONTreeModel::TJSONTreeModel(TNodeStore& store, QObject* parent)
    : QAbstractItemModel(parent), FStore(store), FImageProvider(&TImageList::OwnIcon) {
    FCaptions[0] = tr("Name");
    FCaptions[1] = tr("Value");
    // With a bracket already open the store must not be read: the rows stay unlisted, and FListed,
    // still false, makes EndReset do the first listing.
    FFrozen = store.UpdateDepth() > 0;
    if (!FFrozen) {
        ListRows();
    }
    // Registered last, so the first notice finds the rows and the frozen state already set up.
    FStore.AddObserver(this);
}

TJSONTreeModel::~TJSONTreeModel() {
    // The store would otherwise go on notifying a destroyed object; the store itself must outlive
    // the model, which holds it by reference.
    FStore.RemoveObserver(this);
}

// --- Rows ---

void TJSONTreeModel::ListRows() {
    FListed = true;
    FRows.clear();
    // Zero makes every old FRowOf entry stale at once, without a pass over the vector to clear it.
    FRowOfGood = 0;
    FLastVisible.clear();
    FListFrom = kNoNode;
    if (FStore.PlainView()) {
        // Every top-level node is a row and none has its children on view.
        FRowCount = FStore.ChildCount(TNodeStore::kRoot);
        FListFrom = FStore.First();
    } else {
        TNodeId n = FStore.First();
        while (n != kNoNode) {
            // A hidden node takes its whole subtree out of the walk, whatever is visible or
            // expanded below it.
            if (!FStore.IsVisible(n)) {
                n = FStore.NextSkipChildren(n);
                continue;
            }
            FRows.push_back(n);
            // If a is expanded over b and c and is followed by d, the rows come out as a, b, c, d;
            // with a collapsed they are a, d.
            n = FStore.HasChildren(n) && FStore.Expanded(n) ? FStore.FirstChild(n)
                                                            : FStore.NextSkipChildren(n);
        }
        FRowCount = FRows.size();
    }
    // A collapse after Expand All need not keep the room of millions of rows, nor the lookup
    // of their nodes.
    if (FRows.capacity() > 4 * FRows.size() + 1024) {
        // With 1000 rows, for example, a capacity up to 5024 is kept. Emptying FRowOf loses
        // nothing, since no entry counts while FRowOfGood is 0.
        FRows.shrink_to_fit();
        FRowOf.clear();
        FRowOf.shrink_to_fit();
    }
}

// Rows count from 0, so the list ends at least row + 1 long: asked for row 39 with nothing listed,
// it takes in 40 nodes and leaves FListFrom at the next one. Const callers may use it because the
// list and FListFrom are mutable.
void TJSONTreeModel::ListTo(std::size_t row) const {
    // The walk goes by the links alone: what was hidden or expanded since the list began
    // reaches the rows through its own notice, after they are listed as they were.
    while (FListFrom != kNoNode && FRows.size() <= row) {
        FRows.push_back(FListFrom);
        FListFrom = FStore.NextSibling(FListFrom);
    }
}

void TJSONTreeModel::ListAll() const {
    if (FListFrom != kNoNode) {
        FRows.reserve(FRowCount);
        ListTo(FRowCount);
    }
}

// Walks as ListRows does, but passes node to NextSkipChildren as the bound, so the walk stays
// within its subtree. It reads the store, not FRows, and so finds nodes that have no row yet.
void TJSONTreeModel::AppendSubtreeRows(TNodeId node, std::vector<TNodeId>& rows) const {
    if (!FStore.HasChildren(node) || !FStore.Expanded(node)) {
        return;
    }
    TNodeId n = FStore.FirstChild(node);
    while (n != kNoNode) {
        if (!FStore.IsVisible(n)) {
            n = FStore.NextSkipChildren(n, node);
            continue;
        }
        rows.push_back(n);
        n = FStore.HasChildren(n) && FStore.Expanded(n) ? FStore.FirstChild(n)
                                                        : FStore.NextSkipChildren(n, node);
    }
}

// Goes by the levels of the listed rows, not by expansion, so it still counts the rows of a node
// the store has just collapsed. For rows at levels 0, 1, 2, 1, 0 and row 0, end stops at 4 and the
// result is 3. The row must be a valid one.
int TJSONTreeModel::RowsBelow(int row) const {
    ListAll();
    const int level = FStore.Level(FRows[row]);
    const int size = static_cast<int>(FRows.size());
    int end = row + 1;
    while (end < size && FStore.Level(FRows[end]) > level) {
        ++end;
    }
    return end - row - 1;
}

// Hidden siblings have no row and are passed over. With the previous visible sibling at row 4 and
// 3 rows below it, the answer is 4 + 1 + 3 = 8; with no such sibling and the parent at row 4, it
// is 5.
int TJSONTreeModel::InsertionRow(TNodeId node) const {
    for (TNodeId p = FStore.PrevSibling(node); p != kNoNode; p = FStore.PrevSibling(p)) {
        if (FStore.IsVisible(p)) {
            const int row = RowOf(p);
            return row + 1 + RowsBelow(row);
        }
    }
    const TNodeId parent = FStore.Parent(node);
    return parent == TNodeStore::kRoot ? 0 : RowOf(parent) + 1;
}

// An expansion passes withNode as false, since the node already has its row and only its subtree
// is new.
void TJSONTreeModel::InsertRows(int row, TNodeId node, bool withNode) {
    std::vector<TNodeId> rows;
    if (withNode) {
        rows.push_back(node);
    }
    AppendSubtreeRows(node, rows);
    // Qt's insertion range needs at least one row, so an expanded node with nothing visible below
    // it announces nothing.
    if (rows.empty()) {
        return;
    }
    FChanging = true;
    ListAll();
    beginInsertRows({}, row, row + static_cast<int>(rows.size()) - 1);
    FRows.insert(FRows.begin() + row, rows.begin(), rows.end());
    FRowCount = FRows.size();
    // Must come before endInsertRows: views answer that call with lookups, which would otherwise
    // meet row numbers from before the shift.
    Dirty(row);
    endInsertRows();
    FChanging = false;
}

// A count of 0 is normal here, as when a node without visible children is collapsed.
void TJSONTreeModel::RemoveRows(int row, int count) {
    if (count <= 0) {
        return;
    }
    FChanging = true;
    ListAll();
    beginRemoveRows({}, row, row + count - 1);
    FRows.erase(FRows.begin() + row, FRows.begin() + row + count);
    FRowCount = FRows.size();
    Dirty(row);
    endRemoveRows();
    FChanging = false;
}

// The bound only moves down here: from 100, a change at row 40 brings it to 40, and a later one at
// row 70 leaves it there. RowOf raises it again.
void TJSONTreeModel::Dirty(int row) {
    FRowOfGood = std::min(FRowOfGood, static_cast<std::size_t>(row));
}

// --- Lookups ---

int TJSONTreeModel::RowOf(TNodeId node) const {
    if (FFrozen || node == TNodeStore::kRoot) {
        return -1;
    }
    // An entry below FRowOfGood is current when its row still holds the node: rows before
    // the first change since the entry was written have not moved.
    const auto lookup = [&]() -> int {
        if (node < FRowOf.size()) {
            const std::uint32_t entry = FRowOf[node];
            // An entry of 8 means row 7. The bound also keeps the index inside FRows, and the
            // comparison rejects the old entry of a node that has left the view and whose row now
            // holds another.
            if (entry != 0 && entry - 1 < FRowOfGood && FRows[entry - 1] == node) {
                return static_cast<int>(entry - 1);
            }
        }
        return -1;
    };
    int row = lookup();
    // The whole list is needed only when the quick lookup fails; a node numbered earlier is found
    // without it.
    if (row < 0) {
        ListAll();
    }
    if (row < 0 && FRowOfGood < FRows.size()) {
        for (std::size_t r = FRowOfGood; r < FRows.size(); ++r) {
            const TNodeId n = FRows[r];
            if (n >= FRowOf.size()) {
                // Ids need not come in ascending order, so room grows by at least half to avoid a
                // reallocation for each new highest id: from 1000 entries, id 1000 takes it to
                // 1500.
                FRowOf.resize(std::max<std::size_t>(n + 1, FRowOf.size() + FRowOf.size() / 2));
            }
            FRowOf[n] = static_cast<std::uint32_t>(r + 1);
        }
        // Everything is numbered now, so asking for another node that is not on view costs no
        // further pass until the rows change.
        FRowOfGood = FRows.size();
        row = lookup();
    }
    return row;
}

TNodeId TJSONTreeModel::NodeAt(int row) const {
    // Checked against FRowCount rather than the list's size, because a valid row may not be listed
    // yet.
    if (FFrozen || row < 0 || static_cast<std::size_t>(row) >= FRowCount) {
        return kNoNode;
    }
    ListTo(static_cast<std::size_t>(row));
    return FRows[row];
}

bool TJSONTreeModel::InModel(TNodeId node) const {
    for (; node != TNodeStore::kRoot; node = FStore.Parent(node)) {
        if (!FStore.IsVisible(node)) {
            return false;
        }
    }
    return true;
}

bool TJSONTreeModel::ChildrenOnView(TNodeId node) const {
    return node == TNodeStore::kRoot || (FStore.Expanded(node) && RowOf(node) >= 0);
}

bool TJSONTreeModel::HasVisibleChildren(TNodeId node) const {
    if (!FStore.HasChildren(node)) {
        return false;
    }
    auto it = FLastVisible.find(node);
    if (it == FLastVisible.end()) {
        // Painting asks this of every row it shows; kept until the next change of the tree.
        if (FLastVisible.size() > 100000) {
            FLastVisible.clear();
        }
        // Searching from the end finds the last visible child, which HasLaterVisibleSibling needs
        // too. If none is visible, kNoNode is stored, so that answer is remembered as well.
        TNodeId last = FStore.LastChild(node);
        while (last != kNoNode && !FStore.IsVisible(last)) {
            last = FStore.PrevSibling(last);
        }
        it = FLastVisible.emplace(node, last).first;
    }
    return it->second != kNoNode;
}

bool TJSONTreeModel::HasLaterVisibleSibling(TNodeId node) const {
    const TNodeId parent = FStore.Parent(node);
    if (!HasVisibleChildren(parent)) {
        return false;
    }
    // The call above has left an entry for the parent, so at() finds it. Of children a, b, c with
    // c hidden, b is the last visible: a gives true, b and c give false.
    return FLastVisible.at(parent) != node && FStore.IsVisible(node);
}

TNodeId TJSONTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TNodeId>(index.internalId()) : TNodeStore::kRoot;
}

QModelIndex TJSONTreeModel::IndexOf(TNodeId node, int column) const {
    // FFrozen is tested first, so that the store is not asked about the node while a bracket is
    // open.
    if (FFrozen || node == TNodeStore::kRoot || column < 0 || column > 1 || !FStore.IsValid(node)) {
        return {};
    }
    const int row = RowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, column, static_cast<quintptr>(node));
}

bool TJSONTreeModel::Usable(const QModelIndex& index) const {
    if (FFrozen) {
        // Remembered because the view has now been told something that stops being true when the
        // bracket closes; EndReset answers it with a reset.
        FAskedWhileFrozen = true;
        return false;
    }
    return index.isValid() && index.model() == this &&
           FStore.IsValid(static_cast<TNodeId>(index.internalId()));
}

std::size_t TJSONTreeModel::MemoryUsage() const {
    // An estimate for the map: two ids and two pointers for each entry, without its bucket array.
    // Icons and captions are not counted.
    return FRows.capacity() * sizeof(TNodeId) + FRowOf.capacity() * sizeof(std::uint32_t) +
           FLastVisible.size() * (2 * sizeof(TNodeId) + 2 * sizeof(void*));
}

// --- QAbstractItemModel ---

QModelIndex TJSONTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (FFrozen) {
        FAskedWhileFrozen = true;
        return {};
    }
    if (row < 0 || column < 0 || column > 1 || parent.isValid() ||
        static_cast<std::size_t>(row) >= FRowCount) {
        return {};
    }
    ListTo(static_cast<std::size_t>(row));
    return createIndex(row, column, static_cast<quintptr>(FRows[row]));
}

QModelIndex TJSONTreeModel::parent(const QModelIndex& /*child*/) const {
    return {};
}

QModelIndex TJSONTreeModel::sibling(int row, int column, const QModelIndex& index) const {
    // Another column of the same row has the same node, so its id is reused without touching the
    // list. Other cases, a frozen model included, go through index(), which checks them and notes
    // the request.
    if (index.isValid() && row == index.row() && column >= 0 && column <= 1 && !FFrozen) {
        return createIndex(row, column, index.internalId());
    }
    return this->index(row, column);
}

int TJSONTreeModel::rowCount(const QModelIndex& parent) const {
    if (FFrozen) {
        FAskedWhileFrozen = true;
        return 0;
    }
    return parent.isValid() ? 0 : static_cast<int>(FRowCount);
}

int TJSONTreeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

bool TJSONTreeModel::hasChildren(const QModelIndex& parent) const {
    // Goes through rowCount() so that a question asked while frozen is noted too.
    return !parent.isValid() && rowCount() > 0;
}

QVariant TJSONTreeModel::data(const QModelIndex& index, int role) const {
    if (!Usable(index)) {
        return {};
    }
    const TNodeId node = NodeOf(index);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: {
        TDisplayNode shown = TTreeDisplay::Read(FStore, node);
        // Replaced before the roles part, so the cell, its tooltip and its editor all start from
        // the same digits.
        if (FNumbersAsWritten && shown.NodeType == TTreeDisplay::jsNumber &&
            FStore.HasOriginalNumber(node)) {
            shown.Value = FStore.OriginalNumber(node);
        }
        if (role == Qt::DisplayRole) {
            return Utf8(TTreeDisplay::ShownText(shown, column));
        }
        if (role == Qt::ToolTipRole) {
            return Utf8(TTreeDisplay::ToolTipText(shown, column));
        }
        return Utf8(TTreeEditing::EditorText(shown, column));
    }
    case Qt::DecorationRole: {
        const int image =
            TTreeDisplay::vtJSONGetImageIndex(TTreeDisplay::Read(FStore, node), column);
        return image < 0 ? QVariant() : QVariant(Icon(image));
    }
    case ImageIndexRole:
        return TTreeDisplay::vtJSONGetImageIndex(TTreeDisplay::Read(FStore, node), column);
    case Qt::BackgroundRole: {
        const auto fill =
            TTreeDisplay::vtJSONBeforeCellPaint(TTreeDisplay::Read(FStore, node), column);
        // An empty variant leaves the cell with the view's own background.
        if (!fill) {
            return {};
        }
        return QColor(RedOf(*fill), GreenOf(*fill), BlueOf(*fill));
    }
    case NodeIdRole:
        return static_cast<quint32>(node);
    case LevelRole:
        return FStore.Level(node);
    default:
        return {};
    }
}

QVariant TJSONTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section > 1) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return FCaptions[section];
    }
    return {};
}

Qt::ItemFlags TJSONTreeModel::flags(const QModelIndex& index) const {
    if (!Usable(index)) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (TTreeEditing::vtJSONEditing(FStore, NodeOf(index), index.column())) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool TJSONTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !Usable(index)) {
        return false;
    }
    // True tells the view the edit was taken, though the record is unchanged so far; the cell is
    // repainted when the store reports the change through DataChanged.
    emit TextAccepted(NodeOf(index), index.column(), value.toString());
    return true;
}

// --- Display helpers ---

std::string TJSONTreeModel::NameMarkup(const QModelIndex& index) const {
    if (!Usable(index)) {
        return {};
    }
    const TNodeId node = NodeOf(index);
    return TTreeDisplay::NameMarkup(TTreeDisplay::Read(FStore, node), node == ChildsParent());
}

void TJSONTreeModel::SetDocument(TJSONDocument* document) {
    if (FDocument) {
        disconnect(FDocument, nullptr, this, nullptr);
    }
    FDocument = document;
    if (!FDocument) {
        return;
    }
    connect(FDocument, &TJSONDocument::ChildsParentChanged, this,
            [this](TNodeId previous, TNodeId current) {
                if (!FFrozen) {
                    // Both rows need a repaint: one loses the mark, the other gains it.
                    NodeChanged(previous);
                    NodeChanged(current);
                }
            });
}

TNodeId TJSONTreeModel::ChildsParent() const {
    return FDocument ? FDocument->ChildsParent() : kNoNode;
}

void TJSONTreeModel::SetImageProvider(std::function<QIcon(int)> provider) {
    FImageProvider = std::move(provider);
    // The cached icons came from the former provider and would go on being shown.
    FIcons.clear();
}

QIcon TJSONTreeModel::Icon(int image) const {
    auto it = FIcons.find(image);
    if (it == FIcons.end()) {
        // An empty icon is cached too, so the provider is asked once for each image position until
        // it is replaced.
        it = FIcons.emplace(image, FImageProvider ? FImageProvider(image) : QIcon()).first;
    }
    return it->second;
}

void TJSONTreeModel::Retranslate() {
    FCaptions[0] = tr("Name");
    FCaptions[1] = tr("Value");
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

void TJSONTreeModel::RowsChanged(int first) {
    // Array elements show their position, so every row after a change of the rows may show a
    // new text; a view repaints only what it shows of them.
    const int last = static_cast<int>(FRowCount) - 1;
    // After an insertion at the very end first is one past the last row, and nothing is left to
    // repaint.
    if (first < 0 || first > last) {
        return;
    }
    ListAll();
    emit dataChanged(createIndex(first, 0, static_cast<quintptr>(FRows[first])),
                     createIndex(last, 1, static_cast<quintptr>(FRows[last])));
}

void TJSONTreeModel::NodeChanged(TNodeId node) {
    const QModelIndex index = IndexOf(node);
    // The index is invalid for the root and for nodes not on view, so callers may pass a parent
    // without checking it.
    if (index.isValid()) {
        emit dataChanged(index, index.siblingAtColumn(1));
    }
}

// --- Store notifications ---

void TJSONTreeModel::NodeInserted(TNodeId parent, std::uint32_t /*index*/, TNodeId node) {
    // Cleared before the rows change, because views may ask for expand marks and branch lines
    // during the insertion.
    FLastVisible.clear();
    if (FStore.IsVisible(node) && ChildrenOnView(parent)) {
        const int row = InsertionRow(node);
        InsertRows(row, node, true);
        RowsChanged(row + 1);
    }
    NodeChanged(parent); // its child count and expand mark
}

void TJSONTreeModel::NodeAboutToBeInserted(TNodeId /*parent*/, std::uint32_t /*index*/) {
    // The rows still to list would take the new node in before the view has been told of it.
    ListAll();
}

void TJSONTreeModel::NodeAboutToBeRemoved(TNodeId /*parent*/, std::uint32_t /*index*/,
                                          TNodeId node) {
    ListAll();
    FPending = false;
    const int row = RowOf(node);
    if (row < 0) {
        return;
    }
    FPendingRow = row;
    // Counted now, while the store can still give the levels of the subtree. A node at row 10 with
    // 3 rows below makes 4, so rows 10 to 13 are announced.
    FPendingCount = 1 + RowsBelow(row);
    FChanging = true;
    beginRemoveRows({}, row, row + FPendingCount - 1);
    // The rows stay listed until NodeRemoved erases them, and FChanging stays set in between. For
    // a node not on view FPending remains false, and NodeRemoved leaves the rows alone.
    FPending = true;
}

void TJSONTreeModel::NodeRemoved(TNodeId parent, std::uint32_t /*index*/) {
    FLastVisible.clear();
    if (FPending) {
        FPending = false;
        // The node is gone from the store by now, so only the row and count saved beforehand can
        // tell what to erase.
        FRows.erase(FRows.begin() + FPendingRow, FRows.begin() + FPendingRow + FPendingCount);
        FRowCount = FRows.size();
        Dirty(FPendingRow);
        endRemoveRows();
        FChanging = false;
        RowsChanged(FPendingRow);
    }
    NodeChanged(parent);
}

void TJSONTreeModel::DataChanged(TNodeId node) {
    NodeChanged(node);
}

void TJSONTreeModel::VisibilityChanged(TNodeId node) {
    FLastVisible.clear();
    const TNodeId parent = FStore.Parent(node);
    if (ChildrenOnView(parent)) {
        const int row = RowOf(node);
        // The row is compared with the store's state, so a repeated notice neither adds the node
        // twice nor removes anything else.
        if (FStore.IsVisible(node) && row < 0) {
            InsertRows(InsertionRow(node), node, true);
        } else if (!FStore.IsVisible(node) && row >= 0) {
            RemoveRows(row, 1 + RowsBelow(row));
        }
    }
    NodeChanged(parent); // its expand mark
}

void TJSONTreeModel::ExpansionChanged(TNodeId node) {
    const int row = RowOf(node);
    if (row >= 0) {
        const int below = RowsBelow(row);
        // Rows already below the node mean its subtree is listed; inserting it again would
        // duplicate them.
        if (FStore.Expanded(node) && below == 0) {
            InsertRows(row + 1, node, false);
        } else if (!FStore.Expanded(node)) {
            RemoveRows(row + 1, below);
        }
        NodeChanged(node);
    }
    emit StoreExpansionChanged(node);
}

void TJSONTreeModel::SelectionChanged(TNodeId node) {
    emit StoreSelectionChanged(node);
}

void TJSONTreeModel::FocusChanged(TNodeId node, int column) {
    emit StoreFocusChanged(node, column);
}

void TJSONTreeModel::BeginReset() {
    // Sent before freezing, so that listeners can still read rows and indexes.
    emit StoreBracketOpening();
    FFrozen = true;
    FAskedWhileFrozen = false;
}

void TJSONTreeModel::EndReset(unsigned changes) {
    // Rows the view asked for while frozen were answered as missing: only a reset mends that.
    // A model made while the bracket was open has listed nothing yet.
    const bool reset =
        (changes & (kStructure | kVisibility | kExpansion)) || FAskedWhileFrozen || !FListed;
    if (reset) {
        FChanging = true;
        beginResetModel();
        // Unfrozen only after beginResetModel and before endResetModel, when the views start
        // reading the new rows.
        FFrozen = false;
        FAskedWhileFrozen = false;
        ListRows();
        endResetModel();
        FChanging = false;
    } else {
        // Nodes, visibility and expansion are as they were, so the old rows still hold and the
        // view keeps its indexes; a change of data alone becomes one repaint.
        FFrozen = false;
        const int rows = rowCount();
        if ((changes & kData) && rows > 0) {
            emit dataChanged(index(0, 0), index(rows - 1, 1));
        }
    }
    emit StoreBracketClosed(changes, reset);
}

void TJSONTreeModel::SetNumbersAsWritten(bool on) {
    if (on == FNumbersAsWritten) {
        return;
    }
    FNumbersAsWritten = on;
    // Only the Value texts change; the views repaint what they show.
    if (const int rows = rowCount(); rows > 0) {
        // While frozen rowCount() gives 0 and nothing is sent, but the call marks the model as
        // asked, so the bracket ends in a reset that brings the new texts.
        emit dataChanged(index(0, 1), index(rows - 1, 1), {Qt::DisplayRole});
    }
}
