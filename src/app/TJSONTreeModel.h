#pragma once

#include "tree/TNodeData.h"
#include "tree/TNodeStoreObserver.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class TJSONDocument;
class TNodeStore;

// The node store as a two-column item model (Name, Value) for the tree view. The display text
// is what a single-line cell shows (its first line, bounded; TTreeDisplay::ShownText), the
// tooltip a bounded excerpt of the whole text and the edit text the whole text. Nodes whose own
// visibility is off are no rows, so row r of a parent is its r-th visible child. Each parent's
// visible children are listed once, when the view first asks for them, and the list is kept
// in step with the store's fine-grained notifications; nothing a painted cell asks walks the
// siblings or the tree.
//
// While the store's update bracket is open the model answers as if it were empty and reads
// nothing of the store (a worker may be filling it). When the bracket closes, a change of the
// structure, of visibility or of expansion becomes one model reset; changes of records only
// repaint; selection and focus are left to the view (StoreBracketClosed).
class TJSONTreeModel : public QAbstractItemModel, private TNodeStoreObserver {
    Q_OBJECT
public:
    // Extra data roles.
    enum : int {
        NodeIdRole = Qt::UserRole + 1, // the node's TNodeId (quint32)
        ImageIndexRole,                // the type icon's image position, -1 for none
    };

    explicit TJSONTreeModel(TNodeStore& store, QObject* parent = nullptr);
    ~TJSONTreeModel() override;

    TNodeStore& Store() const { return FStore; }

    // The node of an index; kRoot for the invalid index.
    TNodeId NodeOf(const QModelIndex& index) const;
    // The index of a node, or the invalid index when the node is kRoot or is no row because it
    // or one of its ancestors is hidden.
    QModelIndex IndexOf(TNodeId node, int column = 0) const;
    // The same for a node the caller knows to be a row (it and its ancestors visible).
    QModelIndex RowIndex(TNodeId node, int column = 0) const;
    // True when the node and all its ancestors are visible (kRoot included).
    bool InModel(TNodeId node) const;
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

    // Where the type icons come from; by default the program's own pictures.
    void SetImageProvider(std::function<QIcon(int)> provider);

    // Takes the header captions into the current language.
    void Retranslate();

    // Makes the view lay out all rows afresh at its next paint.
    void RequestRelayout();

    // --- QAbstractItemModel ---
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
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
    // Fine-grained changes the view follows (outside a bracket only).
    void StoreExpansionChanged(TNodeId node);
    void StoreSelectionChanged(TNodeId node);
    void StoreFocusChanged(TNodeId node, int column);
    // An edit was accepted in a cell.
    void TextAccepted(TNodeId node, int column, const QString& text);

private:
    using TRows = std::vector<TNodeId>;

    const TRows& Rows(TNodeId parent) const;
    // Position of the first row whose sibling index is at least `siblingIndex`.
    int LowerBound(const TRows& rows, std::uint32_t siblingIndex) const;
    // The row of `node` among its parent's visible children, -1 when it is none.
    int RowOf(TNodeId node) const;
    // The index of a node the view may know of: its parent's rows are listed and it is in the
    // model. Lists nothing new.
    QModelIndex KnownIndex(TNodeId node) const;
    void RowsChanged(TNodeId parent, int first);
    void NodeChanged(TNodeId node);
    bool Usable(const QModelIndex& index) const;
    QIcon Icon(int image) const;

    // --- TNodeStoreObserver ---
    void NodeAboutToBeInserted(TNodeId parent, std::uint32_t index) override;
    void NodeInserted(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void NodeAboutToBeRemoved(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void NodeRemoved(TNodeId parent, std::uint32_t index) override;
    void DataChanged(TNodeId node) override;
    void VisibilityChanged(TNodeId node) override;
    void ExpansionChanged(TNodeId node) override;
    void SelectionChanged(TNodeId node) override;
    void FocusChanged(TNodeId node, int column) override;
    void BeginReset() override;
    void EndReset(unsigned changes) override;

    TNodeStore& FStore;
    mutable std::unordered_map<TNodeId, TRows> FRows;
    bool FFrozen = false;
    bool FChanging = false;
    mutable bool FAskedWhileFrozen = false;
    // A row insertion or removal announced and not yet finished.
    bool FPending = false;
    int FPendingRow = 0;
    std::vector<TNodeId> FDoomed; // parents whose rows go with a node being removed
    TJSONDocument* FDocument = nullptr;
    std::function<QIcon(int)> FImageProvider;
    mutable std::unordered_map<int, QIcon> FIcons;
    QString FCaptions[2];
    bool FNumbersAsWritten = false;
};
