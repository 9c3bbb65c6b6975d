#pragma once

#include "tree/TNodeData.h"
#include "tree/TNodeStoreObserver.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class TJSONDocument;
class TNodeStore;

// The nodes on view as a flat, two-column item model (Name, Value) for the tree view: row r is
// the r-th node on view in tree order (its own visibility on, every ancestor visible and
// expanded). No index has a parent or children; the tree's shape is told by LevelRole and by
// the lookups below, and the view draws it. The store's expansion is the only expansion there
// is: expanding a node puts the rows of its subtree on view right below it, in one insertion,
// and collapsing takes them out in one removal.
//
// While no node has been hidden or expanded since the document came (the store's plain view), the
// rows are the top-level nodes and their number is known at once: they are listed only as far
// as they are asked for, so opening a document whose top level holds millions of members lists
// one screen of them. Whatever needs the whole list (a lookup of a row by node, every change of
// the rows) lists the rest first, as a single pass.
//
// The display text is what a single-line cell shows (its first line, bounded;
// TTreeDisplay::ShownText), the tooltip a bounded excerpt of the whole text and the edit text
// the whole text. Nothing a painted cell asks walks the siblings or the tree.
//
// While the store's update bracket is open the model answers as if it were empty and reads
// nothing of the store (a worker may be filling it). When the bracket closes, a change of the
// structure, of visibility or of expansion becomes one model reset with the rows listed again
// in one pass; changes of records only repaint; selection and focus are left to the view
// (StoreBracketClosed). Lives on the store's observer thread.
class TJSONTreeModel : public QAbstractItemModel, private TNodeStoreObserver {
    Q_OBJECT
public:
    // Extra data roles.
    enum : int {
        NodeIdRole = Qt::UserRole + 1, // the node's TNodeId (quint32)
        ImageIndexRole,                // the type icon's image position, -1 for none
        LevelRole,                     // the node's level, 0 for a top-level node
    };

    explicit TJSONTreeModel(TNodeStore& store, QObject* parent = nullptr);
    ~TJSONTreeModel() override;

    TNodeStore& Store() const { return FStore; }

    // The node of an index; kRoot for the invalid index.
    TNodeId NodeOf(const QModelIndex& index) const;
    // The node of a row, kNoNode outside the rows.
    TNodeId NodeAt(int row) const;
    // The index of a node, or the invalid index when the node is kRoot or not on view.
    QModelIndex IndexOf(TNodeId node, int column = 0) const;
    // The row of a node, -1 when it is not on view.
    int RowOf(TNodeId node) const;
    // True when the node and all its ancestors are visible (kRoot included); it is on view
    // when its ancestors are expanded as well.
    bool InModel(TNodeId node) const;
    // True when the node's children are rows: it is kRoot, or on view and expanded.
    bool ChildrenOnView(TNodeId node) const;
    // True when one of the node's children is visible (the node shows an expand mark).
    bool HasVisibleChildren(TNodeId node) const;
    // True when a later sibling of the node is visible (its branch line runs on down).
    bool HasLaterVisibleSibling(TNodeId node) const;
    // True from the announcement of a change of rows (an insertion, a removal, a reset) until it
    // is done: whatever the view does then on its own follows the model, not the user.
    bool Changing() const { return FChanging; }
    // True while the store's update bracket is open.
    bool Frozen() const { return FFrozen; }

    // The document whose mark (the children's parent of Select Childs) is drawn red; without
    // one nothing is marked. The document must outlive the model.
    void SetDocument(TJSONDocument* document);
    TNodeId ChildsParent() const;

    // With it on, the Value cell of a number shows the number's original text where it has
    // one (a 64-bit id as written in the file) instead of its value text.
    void SetNumbersAsWritten(bool on);
    bool NumbersAsWritten() const { return FNumbersAsWritten; }

    // The marked-up text the Name cell of `index` is drawn from (UTF-8).
    std::string NameMarkup(const QModelIndex& index) const;

    // The icon of an image position (TTreeDisplay::kImageString and so on), as the rows show it.
    QIcon ImageIcon(int image) const { return Icon(image); }

    // Where the type icons come from; by default the program's own pictures.
    void SetImageProvider(std::function<QIcon(int)> provider);

    // Takes the header captions into the current language.
    void Retranslate();

    // Bytes the model holds for its rows.
    std::size_t MemoryUsage() const;

    // --- QAbstractItemModel ---
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Stores nothing: an accepted edit is handed on through TextAccepted.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The outermost update bracket is about to open (the store is still as the view knows it).
    void StoreBracketOpening();
    // The bracket closed; `changes` holds TNodeStoreObserver's kinds, `reset` whether the model
    // was reset.
    void StoreBracketClosed(unsigned changes, bool reset);
    // Fine-grained changes the view follows (outside a bracket only). An expansion is told
    // after the rows followed it.
    void StoreExpansionChanged(TNodeId node);
    void StoreSelectionChanged(TNodeId node);
    void StoreFocusChanged(TNodeId node, int column);
    // An edit was accepted in a cell.
    void TextAccepted(TNodeId node, int column, const QString& text);

private:
    // Lists every node on view afresh (in a plain view only as far as asked for).
    void ListRows();
    // Lists the rows up to `row`, or all of them; nothing once they are all listed.
    void ListTo(std::size_t row) const;
    void ListAll() const;
    // Appends the rows of the nodes on view below `node` (not `node` itself).
    void AppendSubtreeRows(TNodeId node, std::vector<TNodeId>& rows) const;
    // The number of rows right after `row` that lie deeper than it (its subtree on view).
    int RowsBelow(int row) const;
    // Where a node that comes on view goes: after its previous visible sibling's subtree, or
    // right below its parent.
    int InsertionRow(TNodeId node) const;
    // Puts `node` and the rows of its subtree on view at `row`, as one insertion.
    void InsertRows(int row, TNodeId node, bool withNode);
    // Takes `count` rows out from `row`, as one removal.
    void RemoveRows(int row, int count);
    // The row lookup is good for rows before `row` only.
    void Dirty(int row);
    void RowsChanged(int first);
    void NodeChanged(TNodeId node);
    bool Usable(const QModelIndex& index) const;
    QIcon Icon(int image) const;

    // --- TNodeStoreObserver ---
    void NodeAboutToBeInserted(TNodeId parent, std::uint32_t index) override;
    void NodeAboutToBeRemoved(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void NodeInserted(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void NodeRemoved(TNodeId parent, std::uint32_t index) override;
    void DataChanged(TNodeId node) override;
    void VisibilityChanged(TNodeId node) override;
    void ExpansionChanged(TNodeId node) override;
    void SelectionChanged(TNodeId node) override;
    void FocusChanged(TNodeId node, int column) override;
    void BeginReset() override;
    void EndReset(unsigned changes) override;

    TNodeStore& FStore;
    // The rows listed so far: all of them unless FListFrom names the next one to list.
    mutable std::vector<TNodeId> FRows;
    // In a plain view still being listed, the top-level node of the next row; kNoNode once
    // every row is listed.
    mutable TNodeId FListFrom = kNoNode;
    // The number of rows, listed or not.
    std::size_t FRowCount = 0;
    // Row + 1 of each node id (0: none), good below FRowOfGood; the rest is brought up to date
    // when first asked, so a change near the top costs one pass, not one per change.
    mutable std::vector<std::uint32_t> FRowOf;
    mutable std::size_t FRowOfGood = 0;
    // Each parent's last visible child, found when first asked since the last change.
    mutable std::unordered_map<TNodeId, TNodeId> FLastVisible;
    bool FFrozen = false;
    bool FListed = false;
    bool FChanging = false;
    mutable bool FAskedWhileFrozen = false;
    // A removal announced and not yet finished.
    bool FPending = false;
    int FPendingRow = 0;
    int FPendingCount = 0;
    TJSONDocument* FDocument = nullptr;
    std::function<QIcon(int)> FImageProvider;
    mutable std::unordered_map<int, QIcon> FIcons;
    QString FCaptions[2];
    bool FNumbersAsWritten = false;
};
