#include "app/TJSONTreeModel.h"

#include "app/TImageList.h"
#include "app/TJSONDocument.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"
#include "tree/TTreeEditing.h"

#include <QColor>

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TJSONTreeModel::TJSONTreeModel(TNodeStore& store, QObject* parent)
    : QAbstractItemModel(parent), FStore(store), FImageProvider(&TImageList::OwnIcon) {
    FCaptions[0] = tr("Name");
    FCaptions[1] = tr("Value");
    FFrozen = store.UpdateDepth() > 0;
    FStore.AddObserver(this);
}

TJSONTreeModel::~TJSONTreeModel() {
    FStore.RemoveObserver(this);
}

// --- Lookups ---

const TJSONTreeModel::TRows& TJSONTreeModel::Rows(TNodeId parent) const {
    auto [it, made] = FRows.try_emplace(parent);
    if (made) {
        TRows& rows = it->second;
        rows.reserve(FStore.ChildCount(parent));
        for (TNodeId c = FStore.FirstChild(parent); c != kNoNode; c = FStore.NextSibling(c)) {
            if (FStore.IsVisible(c)) {
                rows.push_back(c);
            }
        }
    }
    return it->second;
}

int TJSONTreeModel::LowerBound(const TRows& rows, std::uint32_t siblingIndex) const {
    std::size_t lo = 0;
    std::size_t hi = rows.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (FStore.SiblingIndex(rows[mid]) < siblingIndex) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return static_cast<int>(lo);
}

int TJSONTreeModel::RowOf(TNodeId node) const {
    const TRows& rows = Rows(FStore.Parent(node));
    const int pos = LowerBound(rows, FStore.SiblingIndex(node));
    return pos < static_cast<int>(rows.size()) && rows[pos] == node ? pos : -1;
}

bool TJSONTreeModel::InModel(TNodeId node) const {
    for (; node != TNodeStore::kRoot; node = FStore.Parent(node)) {
        if (!FStore.IsVisible(node)) {
            return false;
        }
    }
    return true;
}

TNodeId TJSONTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TNodeId>(index.internalId()) : TNodeStore::kRoot;
}

QModelIndex TJSONTreeModel::IndexOf(TNodeId node, int column) const {
    if (FFrozen || node == TNodeStore::kRoot || !FStore.IsValid(node) || !InModel(node) ||
        column < 0 || column > 1) {
        return {};
    }
    const int row = RowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, column, static_cast<quintptr>(node));
}

QModelIndex TJSONTreeModel::RowIndex(TNodeId node, int column) const {
    if (FFrozen || node == TNodeStore::kRoot) {
        return {};
    }
    const int row = RowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, column, static_cast<quintptr>(node));
}

QModelIndex TJSONTreeModel::KnownIndex(TNodeId node) const {
    if (node == TNodeStore::kRoot || !FStore.IsValid(node)) {
        return {};
    }
    const auto it = FRows.find(FStore.Parent(node));
    if (it == FRows.end() || !InModel(node)) {
        return {};
    }
    const TRows& rows = it->second;
    const int pos = LowerBound(rows, FStore.SiblingIndex(node));
    if (pos >= static_cast<int>(rows.size()) || rows[pos] != node) {
        return {};
    }
    return createIndex(pos, 0, static_cast<quintptr>(node));
}

bool TJSONTreeModel::Usable(const QModelIndex& index) const {
    if (FFrozen) {
        FAskedWhileFrozen = true;
        return false;
    }
    return index.isValid() && index.model() == this &&
           FStore.IsValid(static_cast<TNodeId>(index.internalId()));
}

// --- QAbstractItemModel ---

QModelIndex TJSONTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (FFrozen) {
        FAskedWhileFrozen = true;
        return {};
    }
    if (row < 0 || column < 0 || column > 1 || (parent.isValid() && parent.column() != 0)) {
        return {};
    }
    if (parent.isValid() && !Usable(parent)) {
        return {};
    }
    const TRows& rows = Rows(NodeOf(parent));
    if (static_cast<std::size_t>(row) >= rows.size()) {
        return {};
    }
    return createIndex(row, column, static_cast<quintptr>(rows[row]));
}

QModelIndex TJSONTreeModel::parent(const QModelIndex& child) const {
    if (!Usable(child)) {
        return {};
    }
    const TNodeId parent = FStore.Parent(NodeOf(child));
    if (parent == TNodeStore::kRoot) {
        return {};
    }
    const int row = RowOf(parent);
    return row < 0 ? QModelIndex() : createIndex(row, 0, static_cast<quintptr>(parent));
}

int TJSONTreeModel::rowCount(const QModelIndex& parent) const {
    if (FFrozen) {
        FAskedWhileFrozen = true;
        return 0;
    }
    if (parent.isValid() && (parent.column() != 0 || !Usable(parent))) {
        return 0;
    }
    const TNodeId node = NodeOf(parent);
    if (node != TNodeStore::kRoot && !FStore.HasChildren(node)) {
        return 0;
    }
    return static_cast<int>(Rows(node).size());
}

int TJSONTreeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() && parent.column() != 0 ? 0 : 2;
}

bool TJSONTreeModel::hasChildren(const QModelIndex& parent) const {
    if (FFrozen) {
        FAskedWhileFrozen = true;
        return false;
    }
    if (parent.isValid() && (parent.column() != 0 || !Usable(parent))) {
        return false;
    }
    const TNodeId node = NodeOf(parent);
    if (node != TNodeStore::kRoot && !FStore.HasChildren(node)) {
        return false;
    }
    // The view asks this of every row it shows, expanded or not: a collapsed container's row
    // list is not built just for the answer (on a top-level array of a million records that
    // alone took longer than the rest of the first paint). The top level and expanded nodes
    // get theirs, since the view lays out their rows and must hear of every change to them.
    if (const auto it = FRows.find(node); it != FRows.end()) {
        return !it->second.empty();
    }
    if (node == TNodeStore::kRoot || FStore.Expanded(node)) {
        return !Rows(node).empty();
    }
    for (TNodeId c = FStore.FirstChild(node); c != kNoNode; c = FStore.NextSibling(c)) {
        if (FStore.IsVisible(c)) {
            return true;
        }
    }
    return false;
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
        if (!fill) {
            return {};
        }
        return QColor(RedOf(*fill), GreenOf(*fill), BlueOf(*fill));
    }
    case NodeIdRole:
        return static_cast<quint32>(node);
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
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (TTreeEditing::vtJSONEditing(FStore, NodeOf(index), index.column())) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool TJSONTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !Usable(index)) {
        return false;
    }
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
    FIcons.clear();
}

QIcon TJSONTreeModel::Icon(int image) const {
    auto it = FIcons.find(image);
    if (it == FIcons.end()) {
        it = FIcons.emplace(image, FImageProvider ? FImageProvider(image) : QIcon()).first;
    }
    return it->second;
}

void TJSONTreeModel::Retranslate() {
    FCaptions[0] = tr("Name");
    FCaptions[1] = tr("Value");
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

void TJSONTreeModel::RequestRelayout() {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void TJSONTreeModel::RowsChanged(TNodeId parent, int first) {
    // Array elements show their position, so every row after a change of the rows shows a
    // new text.
    const auto it = FRows.find(parent);
    if (it == FRows.end() || first >= static_cast<int>(it->second.size()) || !InModel(parent)) {
        return;
    }
    const TRows& rows = it->second;
    const int last = static_cast<int>(rows.size()) - 1;
    emit dataChanged(createIndex(first, 0, static_cast<quintptr>(rows[first])),
                     createIndex(last, 1, static_cast<quintptr>(rows[last])));
}

void TJSONTreeModel::NodeChanged(TNodeId node) {
    const QModelIndex index = KnownIndex(node);
    if (index.isValid()) {
        emit dataChanged(index, index.siblingAtColumn(1));
    }
}

// --- Store notifications ---

void TJSONTreeModel::NodeAboutToBeInserted(TNodeId parent, std::uint32_t index) {
    FPending = false;
    const auto it = FRows.find(parent);
    if (it == FRows.end()) {
        return; // the view has not asked for these rows yet
    }
    if (!InModel(parent)) {
        FRows.erase(it); // listed again when the parent is shown again
        return;
    }
    FPendingRow = LowerBound(it->second, index);
    FChanging = true;
    beginInsertRows(IndexOf(parent), FPendingRow, FPendingRow);
    FPending = true;
}

void TJSONTreeModel::NodeInserted(TNodeId parent, std::uint32_t /*index*/, TNodeId node) {
    if (FPending) {
        FPending = false;
        TRows& rows = FRows[parent];
        rows.insert(rows.begin() + FPendingRow, node);
        endInsertRows();
        FChanging = false;
        RowsChanged(parent, FPendingRow + 1);
    }
    NodeChanged(parent); // its child count
}

void TJSONTreeModel::NodeAboutToBeRemoved(TNodeId parent, std::uint32_t /*index*/, TNodeId node) {
    FPending = false;
    FDoomed.clear();
    // Node numbers are reused: the rows listed for the removed nodes must go with them.
    if (!FRows.empty()) {
        for (TNodeId n = node; n != kNoNode; n = FStore.Next(n, node)) {
            if (FStore.HasChildren(n) && FRows.count(n)) {
                FDoomed.push_back(n);
            }
        }
    }
    const auto it = FRows.find(parent);
    if (it == FRows.end()) {
        return;
    }
    if (!InModel(parent)) {
        FRows.erase(it);
        return;
    }
    if (!FStore.IsVisible(node)) {
        return;
    }
    FPendingRow = RowOf(node);
    if (FPendingRow < 0) {
        return;
    }
    FChanging = true;
    beginRemoveRows(IndexOf(parent), FPendingRow, FPendingRow);
    FPending = true;
}

void TJSONTreeModel::NodeRemoved(TNodeId parent, std::uint32_t /*index*/) {
    for (const TNodeId n : FDoomed) {
        FRows.erase(n);
    }
    FDoomed.clear();
    if (FPending) {
        FPending = false;
        TRows& rows = FRows[parent];
        rows.erase(rows.begin() + FPendingRow);
        endRemoveRows();
        FChanging = false;
        RowsChanged(parent, FPendingRow);
    }
    NodeChanged(parent);
}

void TJSONTreeModel::DataChanged(TNodeId node) {
    NodeChanged(node);
}

void TJSONTreeModel::VisibilityChanged(TNodeId node) {
    const TNodeId parent = FStore.Parent(node);
    const auto it = FRows.find(parent);
    if (it == FRows.end()) {
        // No rows listed, but the view may show the parent's expand mark (hasChildren).
        NodeChanged(parent);
        return;
    }
    if (!InModel(parent)) {
        FRows.erase(it);
        return;
    }
    TRows& rows = it->second;
    const int pos = LowerBound(rows, FStore.SiblingIndex(node));
    const bool present = pos < static_cast<int>(rows.size()) && rows[pos] == node;
    const bool visible = FStore.IsVisible(node);
    if (visible == present) {
        return;
    }
    const QModelIndex parentIndex = IndexOf(parent);
    FChanging = true;
    if (visible) {
        beginInsertRows(parentIndex, pos, pos);
        rows.insert(rows.begin() + pos, node);
        endInsertRows();
    } else {
        beginRemoveRows(parentIndex, pos, pos);
        rows.erase(rows.begin() + pos);
        endRemoveRows();
    }
    FChanging = false;
}

void TJSONTreeModel::ExpansionChanged(TNodeId node) {
    emit StoreExpansionChanged(node);
}

void TJSONTreeModel::SelectionChanged(TNodeId node) {
    emit StoreSelectionChanged(node);
}

void TJSONTreeModel::FocusChanged(TNodeId node, int column) {
    emit StoreFocusChanged(node, column);
}

void TJSONTreeModel::BeginReset() {
    emit StoreBracketOpening();
    FFrozen = true;
    FAskedWhileFrozen = false;
}

void TJSONTreeModel::EndReset(unsigned changes) {
    // Rows the view asked for while frozen were answered as missing: only a reset mends that.
    const bool reset = (changes & (kStructure | kVisibility | kExpansion)) || FAskedWhileFrozen;
    if (reset) {
        FChanging = true;
        beginResetModel();
        FRows.clear();
        FFrozen = false;
        FAskedWhileFrozen = false;
        endResetModel();
        FChanging = false;
    } else {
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
        emit dataChanged(index(0, 1), index(rows - 1, 1), {Qt::DisplayRole});
    }
}
