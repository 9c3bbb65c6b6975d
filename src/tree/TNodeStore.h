#pragma once

#include "tree/TNamePool.h"
#include "tree/TNodeData.h"
#include "tree/TNodePages.h"
#include "tree/TReaderGate.h"
#include "tree/TTextArena.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class TNodeStoreObserver;

// The document tree: one TNodeData per node, the links between nodes, and each node's view state
// (own visibility, expansion, selection) plus the focus.
//
// Node 0 (kRoot == kNoNode) is the invisible root; its children are the top-level nodes (level 0).
// It has no record, is never on view, counts nowhere, and cannot be hidden, collapsed, selected
// or deleted. A node passed to any function must be kRoot or a node of this store that has not
// been deleted; mutators check this and throw std::invalid_argument, readers only assert.
//
// A new node is visible, collapsed, not selected, and its record is zero-filled.
//
// Selection: only siblings of one parent can be selected together. Selecting a node that is not
// a sibling of the current selection first clears the old selection.
//
// Update bracket: BeginUpdate/EndUpdate nest. While a bracket is open observers hear nothing but
// BeginReset (when the outermost one opens) and EndReset (when it closes). Outside a bracket each
// change is told to observers as it happens; bulk operations (Clear, SortTree, ExpandAll,
// CollapseAll) open a bracket of their own.
//
// Threads: the store takes no locks of its own and keeps no global or thread-local state (its
// memory comes from TPageMemory, which is thread-safe, so stores on different threads do not
// meet). Any number of threads may read a store that nobody changes (outside a bracket reading
// never writes); while a bracket is open only one thread may use it, because sibling indices
// are then renumbered when first asked for. Open and close the bracket on the observers' thread.
class TNodeStore {
public:
    static constexpr TNodeId kRoot = kNoNode;

    TNodeStore();
    ~TNodeStore();
    TNodeStore(const TNodeStore&) = delete;
    TNodeStore& operator=(const TNodeStore&) = delete;

    // --- Observers (not owned; remove before destroying them) ---
    void AddObserver(TNodeStoreObserver* observer);
    void RemoveObserver(TNodeStoreObserver* observer);

    // --- Building and removing ---

    // Appends a new node as the last child of `parent` (kRoot: a new last top-level node).
    TNodeId AppendChild(TNodeId parent = kRoot);
    TNodeId AppendChild(TNodeId parent, const TNodeData& data);
    // The same, with the number's original text (see OriginalNumber); empty: none.
    TNodeId AppendChild(TNodeId parent, const TNodeData& data, std::string_view originalNumber);
    // A hint for a builder: a node named `name` will be appended soon (see TNamePool::Prefetch).
    void PrefetchName(std::string_view name) const noexcept { FNames.Prefetch(name); }
    // Fills an empty store with a whole document in one pass (tree/TNodeStoreBuilder.h).
    class TBuilder;
    // Inserts a new node right after `node`, as its next sibling.
    TNodeId InsertAfter(TNodeId node);
    // Deletes `node` with all its descendants. Their selection goes with them; when the focused
    // node is among them the focus becomes kNoNode (the column stays). Slots are reused later.
    void DeleteNode(TNodeId node);
    // Deletes every node and releases the memory; every text handed out becomes invalid.
    void Clear();
    // Grows with every Clear and Adopt: whatever keeps node ids or record states of this store
    // can tell that they no longer mean anything.
    std::uint64_t ClearCount() const { return FClearCount; }
    // Replaces every node of this store by those of `other` (built elsewhere, with no observer,
    // no reader and no bracket open), in one step that cannot fail, told to observers as Clear
    // is: one reset. Its nodes keep their ids, records, visibility and expansion; its selection
    // and focus come along, the focused column stays. `other` gets this store's old nodes,
    // which go with it, on any thread (they belong to no observer any more).
    void Adopt(TNodeStore& other);

    // --- Taking nodes out and putting them back (for undo) ---

    // Where a node sits: its parent and the sibling before it (kNoNode: it is the first child).
    struct TPlace {
        TNodeId Parent = kNoNode;
        TNodeId After = kNoNode;
    };
    TPlace PlaceOf(TNodeId node) const { return {Parent(node), PrevSibling(node)}; }
    // Takes `node` and its descendants out of the tree as DeleteNode does (told the same way,
    // selection and focus within go), but keeps their slots, records, visibility and expansion
    // for AttachNode. A detached node is no node of the tree: IsValid is false for it and every
    // mutator refuses it.
    void DetachNode(TNodeId node);
    // Puts a detached subtree back at `place`, which must be where it was taken from or another
    // place under the same parent (`After` a child of it, or kNoNode for the first place).
    void AttachNode(TNodeId node, TPlace place);
    // Frees the slots of a detached subtree for reuse.
    void ReleaseNode(TNodeId node);
    // True for the top node of a detached subtree and every node below it.
    bool IsDetached(TNodeId node) const {
        return node != kRoot && node < FEnd && (R(node).Flags & kDetached);
    }

    // --- Records ---
    TNodeData Data(TNodeId node) const {
        const TNodeRecord& r = R(node);
        return {FNames.Get(r.Name), FTexts.Get(ValueOf(r)), r.Type,
                static_cast<std::uint8_t>((r.Flags & kShown) ? 1 : 0)};
    }
    std::string_view Name(TNodeId node) const { return FNames.Get(R(node).Name); }
    std::string_view Value(TNodeId node) const { return FTexts.Get(ValueOf(R(node))); }
    std::uint8_t NodeType(TNodeId node) const { return R(node).Type; }
    std::uint8_t Shown(TNodeId node) const { return (R(node).Flags & kShown) ? 1 : 0; }

    // Sets all four fields (a change of Value drops the original number text).
    void SetData(TNodeId node, const TNodeData& data);
    void SetName(TNodeId node, std::string_view name);
    // Also drops the node's original number text.
    void SetValue(TNodeId node, std::string_view value);
    void SetNodeType(TNodeId node, std::uint8_t type);
    // Shown is a Boolean: any value other than 0 is stored as 1.
    void SetShown(TNodeId node, std::uint8_t shown);

    // The number's text as it was read, kept for the writer when the value text does not give
    // back the same number. Empty when the node has none. SetValue drops it; a change of the
    // type does not (the writer only asks for it on numbers). It is stored right behind the
    // value text, so reading it costs no lookup.
    std::string_view OriginalNumber(TNodeId node) const {
        const TNodeRecord& r = R(node);
        return (r.Flags & kHasOriginal) ? FTexts.Second(ValueOf(r)) : std::string_view{};
    }
    bool HasOriginalNumber(TNodeId node) const { return (R(node).Flags & kHasOriginal) != 0; }
    // An empty text removes it.
    void SetOriginalNumber(TNodeId node, std::string_view text);

    // A node's record as stored (name, value with its original number, type, shown), small and
    // free to copy; it stays good until Clear, because texts are never freed one by one.
    struct TRecordState {
        TNameId Name = 0;
        TTextRef Value = 0;
        std::uint8_t Type = 0;
        std::uint8_t Flags = 0; // shown and original-number bits only
        bool operator==(const TRecordState&) const = default;
    };
    TRecordState RecordState(TNodeId node) const {
        const TNodeRecord& r = R(node);
        return {r.Name, ValueOf(r), r.Type, static_cast<std::uint8_t>(r.Flags & kRecordFlags)};
    }
    // Puts back a state taken from this store since its last Clear; told as a change of data.
    void SetRecordState(TNodeId node, const TRecordState& state);

    // --- Links (kNoNode where there is none; the parent of a top-level node is kRoot) ---
    TNodeId Parent(TNodeId node) const {
        return FLinked ? L(node).Parent : B(R(node).Up & kBlockMask).Parent;
    }
    TNodeId FirstChild(TNodeId node) const { return FirstChildOf(R(node)); }
    TNodeId LastChild(TNodeId node) const {
        const TNodeRecord& r = R(node);
        if (!(r.Up & kHasBlock)) {
            return kNoNode;
        }
        const TBlock& b = B(r.Value);
        if (b.First == kNoNode) {
            return kNoNode;
        }
        return FLinked ? L(b.First).Prev : b.First + b.Count() - 1;
    }
    TNodeId NextSibling(TNodeId node) const {
        if (FLinked) {
            return L(node).Next;
        }
        return (R(node).Up & kLastInBlock) ? kNoNode : node + 1;
    }
    TNodeId PrevSibling(TNodeId node) const {
        if (node == B(R(node).Up & kBlockMask).First) {
            return kNoNode;
        }
        return FLinked ? L(node).Prev : node - 1;
    }
    // The child at `index` (kNoNode when out of range). Cost does not grow with the number of
    // children when a view asks row after row; once the tree was edited it remembers a few
    // large parents' child lists, so it is not const and belongs to the view's thread.
    TNodeId ChildAt(TNodeId parent, std::uint32_t index);

    std::uint32_t ChildCount(TNodeId node) const {
        const TNodeRecord& r = R(node);
        return (r.Up & kHasBlock) ? B(r.Value).Count() : 0;
    }
    bool HasChildren(TNodeId node) const { return FirstChildOf(R(node)) != kNoNode; }
    // 0 for a top-level node, one more for each step down; -1 for kRoot.
    int Level(TNodeId node) const { return B(R(node).Up & kBlockMask).Level; }
    // 0 for the first child. Outside a bracket indices are always current (an insert or delete
    // renumbers that parent's children). Inside a bracket a change only marks the parent, and the
    // first index asked of one of its children renumbers them all: so change first and ask after,
    // not in turns, when a parent has many children.
    std::uint32_t SiblingIndex(TNodeId node) const {
        const TBlock& b = B(R(node).Up & kBlockMask);
        if (!FLinked) {
            return node - b.First;
        }
        // Outside a bracket no parent is left dirty.
        if (!FDirtyParents.empty() && (b.Children & kDirty)) {
            Renumber(b.Parent);
        }
        return L(node).Index;
    }

    // --- Tree order (hidden and collapsed nodes included) ---
    TNodeId First() const { return FirstChildOf(R(kRoot)); }
    // The node after `node` in tree order, staying inside the subtree of `within`
    // (kRoot: the whole tree). Next(kRoot) is First().
    [[gnu::always_inline]] TNodeId Next(TNodeId node, TNodeId within = kRoot) const {
        const TNodeId child = FirstChildOf(R(node));
        return child ? child : NextSkipChildren(node, within);
    }
    // Next over the whole tree for a walk that needs every node's level: `level`, that of
    // `node`, becomes that of the node returned, which costs less than asking Level of each.
    TNodeId NextWithLevel(TNodeId node, int& level) const {
        const TNodeId child = FirstChildOf(R(node));
        if (child) {
            ++level;
            return child;
        }
        if (FLinked) {
            for (; node != kRoot; --level) {
                const TLinks& l = L(node);
                if (l.Next) {
                    return l.Next;
                }
                node = l.Parent;
            }
            return kNoNode;
        }
        for (; node != kRoot; --level) {
            const std::uint32_t up = R(node).Up;
            if (!(up & kLastInBlock)) {
                return node + 1;
            }
            node = B(up & kBlockMask).Parent;
        }
        return kNoNode;
    }
    // Like Next, but skips the descendants of `node`.
    [[gnu::always_inline]] TNodeId NextSkipChildren(TNodeId node, TNodeId within = kRoot) const {
        if (FLinked) {
            while (node != within && node != kRoot) {
                const TLinks& l = L(node);
                if (l.Next) {
                    return l.Next;
                }
                node = l.Parent;
            }
            return kNoNode;
        }
        while (node != within && node != kRoot) {
            const std::uint32_t up = R(node).Up;
            if (!(up & kLastInBlock)) {
                return node + 1;
            }
            node = B(up & kBlockMask).Parent;
        }
        return kNoNode;
    }
    // The node before `node` in tree order (kNoNode before the first).
    TNodeId Previous(TNodeId node) const;

    // --- Visibility ---
    bool IsVisible(TNodeId node) const { return (R(node).Flags & kVisible) != 0; }
    void SetVisible(TNodeId node, bool visible);
    // Own visibility, and every ancestor visible and expanded. Walks up the ancestors.
    bool IsOnView(TNodeId node) const;
    bool FullyVisible(TNodeId node) const { return IsOnView(node); }
    // Nodes on view in tree order; NextOnView expects a node on view (kNoNode gives the first).
    TNodeId FirstOnView() const { return NextOnView(kNoNode); }
    TNodeId NextOnView(TNodeId node) const;

    // --- Expansion (kRoot counts as always expanded) ---
    bool Expanded(TNodeId node) const { return (R(node).Flags & kExpanded) != 0; }
    void SetExpanded(TNodeId node, bool expanded);
    // Expand or collapse every node that has children.
    void ExpandAll();
    void CollapseAll();

    // --- Selection ---
    bool Selected(TNodeId node) const { return (R(node).Flags & kSelected) != 0; }
    // Selecting a node that is not a sibling of the current selection clears that first.
    void SetSelected(TNodeId node, bool selected);
    void ClearSelection();
    // Selects every child of the current selection's parent (of kRoot when nothing is
    // selected), with `onViewOnly` only those on view.
    void SelectAll(bool onViewOnly);
    // Select all of the tree (Ctrl+A): every node on view, whatever its parent. This is the one
    // way a selection spans parents; the next SetSelected of a node clears it again.
    void SelectAllOnView();
    // The selected nodes in tree order. Linear in the selection parent's children.
    std::vector<TNodeId> SelectedNodes() const;
    TNodeId FirstSelected() const;
    // The parent of the selected nodes (kRoot also when nothing is selected).
    // kRoot also when the selection spans parents.
    TNodeId SelectionParent() const {
        return FSelectedCount && FSelectionParent != kAcrossParents ? FSelectionParent : kRoot;
    }

    // --- Focus ---
    TNodeId FocusedNode() const { return FFocused; }
    int FocusedColumn() const { return FFocusedColumn; }
    void SetFocusedNode(TNodeId node);
    // kColumnNone, kColumnName or kColumnValue; anything else throws std::invalid_argument.
    void SetFocusedColumn(int column);
    void SetFocus(TNodeId node, int column);

    // --- Counts ---
    // All nodes, hidden and collapsed ones included (kRoot not counted).
    std::uint32_t Count() const { return FCount; }
    // Nodes on view; one pass over the nodes on view and their hidden siblings, unless no node
    // was hidden or expanded since the store was last empty.
    std::uint32_t CountOnView() const;
    // True when no node was hidden or expanded since the store was last empty: the nodes on
    // view are then exactly the top-level ones.
    bool PlainView() const { return FPlainView; }
    std::uint32_t SelectedCount() const { return FSelectedCount; }

    // --- Update bracket ---
    void BeginUpdate();
    // A close without an open is ignored.
    void EndUpdate();
    int UpdateDepth() const { return FUpdateDepth; }

    // Opens a bracket for its lifetime.
    class TUpdateGuard {
    public:
        explicit TUpdateGuard(TNodeStore& store) : FStore(store) { FStore.BeginUpdate(); }
        ~TUpdateGuard() { FStore.EndUpdate(); }
        TUpdateGuard(const TUpdateGuard&) = delete;
        TUpdateGuard& operator=(const TUpdateGuard&) = delete;

    private:
        TNodeStore& FStore;
    };

    // Grows by one or more with every change of any kind.
    std::uint64_t ChangeCount() const { return FChangeCount; }
    // Grows with every insert, delete, sort and clear: whoever keeps node ids can tell when
    // they may have gone stale.
    std::uint64_t StructureChangeCount() const { return FStructureChangeCount; }

    // --- Sorting ---
    // Reorders the children of every node by `compare` (negative: first argument goes first),
    // keeping the order of nodes that compare equal. Nodes never leave their parent.
    void SortTree(const std::function<int(TNodeId, TNodeId)>& compare);
    // The order of the children of every node with more than one child: for each such parent
    // in tree order, the parent, the number of children and the children in order.
    std::vector<TNodeId> ChildOrder() const;
    // Puts back an order taken by ChildOrder while the tree held the same nodes, in one bracket.
    void SetChildOrder(const std::vector<TNodeId>& order);

    // True for a live node other than kRoot.
    bool IsValid(TNodeId node) const;

    // Bytes the store holds for nodes, texts, names and side tables.
    std::size_t MemoryUsage() const;

    // Readers of the links and names on other threads (the field-map build): every change of
    // the links or names, Clear and the destructor wait until none is left. Changes of
    // values, types, visibility, expansion, selection and focus do not wait: such a reader
    // must read nothing but Parent, FirstChild, NextSibling, Next, NextWithLevel, HasChildren,
    // Level and Name.
    TReaderGate& Readers() const { return *FReaders; }

private:
    enum : std::uint8_t {
        kInUse = 1u << 0,
        kVisible = 1u << 1,
        kExpanded = 1u << 2,
        kSelected = 1u << 3,
        kShown = 1u << 4,
        kHasOriginal = 1u << 5, // the value is a pair: the value text, then the original number
        kOwnValue = 1u << 6,    // with a block: the value is kept in FBlockValues
        kDetached = 1u << 7,    // taken out by DetachNode, kept for AttachNode
    };
    static constexpr std::uint8_t kRecordFlags = kShown | kHasOriginal;

    // A loaded container's children are one block of consecutive ids, so the links between
    // siblings need no room of their own: a store is *compact* as the builder leaves it (and
    // when new or cleared). The first change of the structure makes it *linked* (MakeLinked,
    // once, after waiting for readers): each id then gets its links {Prev, Next, Index} in
    // pages of their own, and the block's children may lie anywhere. Changes of values,
    // names, types, flags, visibility, expansion, selection and focus never need the links.
    //
    // Every node pays for its record: the number of the block it is a child of (whose header
    // says its parent and level), its name, its value, its type and flags. A node with
    // children has a block of its own (kHasBlock), whose number its record holds where a
    // leaf holds its value's handle (readers on other threads never read values, and the
    // number is written only where the links change); its value is then the store's shared
    // "null" (what every container a document loads has) or, told by kOwnValue, one kept in
    // FBlockValues by the block's number. A node keeps its block until its slot is freed.
    //
    // Packed to 14 bytes: records start off a 4-byte boundary, which costs nothing on the
    // processors we build for, and readers on other threads read only fields that nothing
    // writes while they read, so a field split over two words is never torn.
    struct [[gnu::packed, gnu::aligned(2)]] TNodeRecord {
        std::uint32_t Up; // the block it is a child of, kHasBlock and kLastInBlock
        TNameId Name;
        TTextRef Value; // with kHasBlock: its own block
        std::uint8_t Type;
        std::uint8_t Flags;
    };
    static_assert(sizeof(TNodeRecord) == 14, "the node record must stay compact");
    // Node ids stay below 2^31 and block numbers below 2^30 (the records of so many would
    // take 30 and 15 GB).
    static constexpr std::uint32_t kHasBlock = std::uint32_t{1} << 31;
    // In a compact store: the last child of its block, so that a walk finds the next sibling
    // in the record alone. A linked store does not keep it.
    static constexpr std::uint32_t kLastInBlock = std::uint32_t{1} << 30;
    static constexpr std::uint32_t kBlockMask = kLastInBlock - 1;
    static constexpr TNodeId kMaxNodes = kHasBlock - 1;

    static constexpr std::uint32_t kDirty = std::uint32_t{1} << 31;
    // The children of one node. Block 0 holds kRoot alone (no parent, no siblings, level -1);
    // kRoot's own block is kRootBlock. A free block keeps Parent and First (a walk may still
    // climb through a freed subtree) and holds the next free one in Children.
    struct TBlock {
        TNodeId Parent;
        TNodeId First; // kNoNode when it has none (any more)
        // The child count, below 2^31 as node ids are, and kDirty (linked only): the children
        // need renumbering.
        std::uint32_t Children;
        std::int32_t Level; // of the children: 0 for the top level
        std::uint32_t Count() const { return Children & ~kDirty; }
    };
    static constexpr std::uint32_t kRootBlock = 1;
    static constexpr std::uint32_t kNoBlock = ~std::uint32_t{0};
    // A linked store's links of one id. A first child holds its parent's last child in Prev;
    // a free slot holds the next free slot in Index. The parent is its block's, kept here too
    // so that a walk climbs without reading the block.
    struct TLinks {
        TNodeId Prev;
        TNodeId Next;
        std::uint32_t Index;
        TNodeId Parent;
    };

    // FSelectionParent while the selection spans parents (after SelectAllOnView).
    static constexpr TNodeId kAcrossParents = ~TNodeId{0};

    // 2^20 records are 14 MiB, seven huge pages; 2^18 blocks or links 4 MiB, two. (A small
    // store reserves the first page of each, which counts against an address-space limit.)
    static constexpr unsigned kPageBits = 20;
    static constexpr unsigned kBlockPageBits = 18;
    static constexpr unsigned kLinkPageBits = 18;
    using TRecords = TNodePages<TNodeRecord, kPageBits>;
    using TBlocks = TNodePages<TBlock, kBlockPageBits>;
    using TLinkPages = TNodePages<TLinks, kLinkPageBits>;
    static_assert(TRecords::kPageBytes % (std::size_t{2} << 20) == 0 &&
                      TBlocks::kPageBytes % (std::size_t{2} << 20) == 0 &&
                      TLinkPages::kPageBytes % (std::size_t{2} << 20) == 0,
                  "pages are a whole number of huge pages");

    TNodeRecord& R(TNodeId id) {
        assert(id < FEnd);
        return FRecords[id];
    }
    const TNodeRecord& R(TNodeId id) const {
        assert(id < FEnd);
        return FRecords[id];
    }
    // Blocks and links are reached through const records too: they are the store's own.
    TBlock& B(std::uint32_t block) const {
        assert(block < FBlockEnd);
        return FBlocks[block];
    }
    TLinks& L(TNodeId id) const {
        assert(FLinked && id < FEnd);
        return FLinks[id];
    }
    TNodeId FirstChildOf(const TNodeRecord& r) const {
        return (r.Up & kHasBlock) ? B(r.Value).First : kNoNode;
    }
    TTextRef ValueOf(const TNodeRecord& r) const {
        if (!(r.Up & kHasBlock)) {
            return r.Value;
        }
        return (r.Flags & kOwnValue) ? OwnValue(r.Value) : FCommonValues[0];
    }
    // The value of a node with a block that has one of its own (kOwnValue): out of line, so
    // that the readers of values stay small enough to inline.
    [[gnu::noinline]] TTextRef OwnValue(std::uint32_t block) const;
    // Raises std::bad_alloc with nothing changed.
    void SetValueOf(TNodeRecord& r, TTextRef value);
    // Level + 1: kRoot 0, top level 1.
    std::uint16_t DepthOf(TNodeId node) const {
        return static_cast<std::uint16_t>(Level(node) + 1);
    }
    // The block of a node that has one.
    TBlock& BlockOf(TNodeId node) const {
        assert(R(node).Up & kHasBlock);
        return B(R(node).Value);
    }
    // Turns a compact store linked (waits for readers then); nothing when it is linked.
    // Raises std::bad_alloc with nothing changed.
    void MakeLinked() {
        if (!FLinked) {
            Link();
        }
    }
    void Link();
    // The record of `node`, given a block first if it has none (waits for readers then).
    TNodeRecord& WithBlock(TNodeId node) {
        TNodeRecord& r = R(node);
        if (!(r.Up & kHasBlock)) {
            FReaders->WaitIdle();
            AttachBlock(r, DepthOf(node));
            B(r.Value).Parent = node;
        }
        return r;
    }
    // Takes a block for the node of record `r`, for children at `level` (its Parent left for
    // the caller), moving the node's value to where a parent's goes; readers must be idle.
    // Returns the block's number.
    std::uint32_t AttachBlock(TNodeRecord& r, std::int32_t level);
    // A block's number for a new block, with memory for it; raises with nothing changed.
    std::uint32_t TakeBlock();
    // Frees the block of a node whose slot is freed.
    void FreeBlock(TNodeRecord& r) noexcept;

    void Reset();
    void Require(TNodeId node, bool rootAllowed) const;
    TNodeId NewSlot(TNodeId parent);
    // A slot for a new node, its record not written yet; counted as in use.
    TNodeId TakeSlot();
    void LinkLast(TNodeId parent, TNodeId node);
    void Unlink(TNodeId node);
    // Unlinks `node` and takes its subtree out of the counts, the selection and the focus,
    // told as a removal; `keep` marks the slots detached instead of freeing them.
    void RemoveSubtree(TNodeId node, bool keep);
    void MarkDirty(TNodeId parent);
    void Renumber(TNodeId parent) const;
    void FlushIndices();
    void SortChildren(TNodeId parent, const std::function<int(TNodeId, TNodeId)>& compare,
                      std::vector<TNodeId>& buffer);
    void ClearSelectionQuietly();
    // Calls `visit` with the record of every node of the tree (kRoot not), in no set order.
    template <typename F> void EachInTree(F&& visit);
    TNameId InternAt(TNodeId parent, std::uint16_t parentDepth, std::uint32_t index,
                     std::string_view name);
    TNameId InternWide(TNodeId parent, std::uint32_t index, std::string_view name) {
        // Once a wide parent's names were found not to repeat, the rest go in without a look.
        return FWideUnshared && parent == FWideParent && index != kCousins
                   ? FNames.AddUnshared(name)
                   : InternWideProbe(parent, index, name);
    }
    TNameId InternWideProbe(TNodeId parent, std::uint32_t index, std::string_view name);
    // The names last appended at each sibling index below a parent of some kind: the members
    // of a record mostly have the names of the previous record's, at the same places. A row
    // is picked by a key of the parent, the kCousinRows rows shared by all keys: the builder
    // keys by the parent's name (an element's by the name of the nearest named container above
    // it), so that records of different shapes at one depth keep rows of their own, and a deep
    // chain of the same members shares one; appending node by node keys by depth. A cousin is
    // only a guess, compared before it is taken.
    struct TCousin {
        TNameId Id = 0;
        std::uint32_t Size = 0;
        const char* Text = nullptr; // the pool's copy of the name
    };
    static constexpr std::uint32_t kCousins = 32;
    static constexpr std::size_t kCousinRows = 64;
    // The cousins for `key`; a row is made when a key first reaches it, and stays in place.
    TCousin* CousinRow(std::size_t key) {
        std::unique_ptr<TCousin[]>& row = FCousins[key % kCousinRows];
        if (!row) {
            row = std::make_unique<TCousin[]>(kCousins);
        }
        return row.get();
    }
    // The handle of a non-empty `name`, which the cousin at its place may hold already; the
    // cousin holds it afterwards.
    TNameId InternCousin(TCousin& cousin, std::string_view name) {
        return cousin.Size == name.size() && SameName(cousin.Text, name.data(), name.size())
                   ? cousin.Id
                   : InternNewCousin(cousin, name);
    }
    TNameId InternNewCousin(TCousin& cousin, std::string_view name);
    // Names are short: comparing them in place beats calling the library. Words that
    // overlap cover the tail, so no byte is compared alone and none is read out of bounds.
    static bool SameName(const char* a, const char* b, std::size_t n) noexcept {
        const auto word = [](const char* p, auto bytes) {
            decltype(bytes) w;
            std::memcpy(&w, p, sizeof w);
            return w;
        };
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8) {
                if (word(a + i, std::uint64_t{}) != word(b + i, std::uint64_t{})) {
                    return false;
                }
            }
            return word(a + n - 8, std::uint64_t{}) == word(b + n - 8, std::uint64_t{});
        }
        if (n >= 4) {
            return word(a, std::uint32_t{}) == word(b, std::uint32_t{}) &&
                   word(a + n - 4, std::uint32_t{}) == word(b + n - 4, std::uint32_t{});
        }
        if (n >= 2) {
            return word(a, std::uint16_t{}) == word(b, std::uint16_t{}) &&
                   word(a + n - 2, std::uint16_t{}) == word(b + n - 2, std::uint16_t{});
        }
        return n == 0 || *a == *b;
    }
    // Values the loader and the type conversion write for a great many nodes; stored once.
    static constexpr std::string_view kCommonValues[] = {"null", "True", "False", "false", "0"};
    // Which of kCommonValues `value` is, or -1.
    static int CommonValue(std::string_view value) noexcept {
        switch (value.size()) {
        case 1:
            return value == kCommonValues[4] ? 4 : -1;
        case 4:
            return value == kCommonValues[0] ? 0 : value == kCommonValues[1] ? 1 : -1;
        case 5:
            return value == kCommonValues[2] ? 2 : value == kCommonValues[3] ? 3 : -1;
        default:
            return -1;
        }
    }
    TTextRef CommonRef(int which) {
        TTextRef& ref = FCommonValues[which];
        if (ref == 0) {
            ref = FTexts.Add(kCommonValues[which]);
        }
        return ref;
    }
    TTextRef StoreValue(std::string_view value);
    TTextRef StoreValue(std::string_view value, std::string_view originalNumber);
    void SetValueRef(TNodeId node, std::string_view value);

    // Either tells observers at once, or, inside a bracket, remembers the kind for EndReset.
    bool Quiet(unsigned kind);
    template <typename F> void Tell(F&& call);
    // Tells observers outside a bracket; inside one, BeginReset has told them already.
    void DataAboutToChange(TNodeId node);

    TRecords FRecords;
    TBlocks FBlocks;
    TLinkPages FLinks;                   // only when FLinked
    bool FLinked = false;                // see TNodeRecord
    std::uint32_t FBlockEnd = 0;         // one past the highest block ever used
    std::uint32_t FBlockFree = kNoBlock; // first reusable block
    TNodeId FEnd = 0;                    // one past the highest slot ever used
    TNodeId FFreeHead = 0;               // first reusable slot, 0 when none
    std::uint32_t FCount = 0;
    std::uint32_t FSelectedCount = 0;
    TNodeId FSelectionParent = kRoot;
    TNodeId FFocused = kNoNode;
    // No node was hidden or expanded since the store was last empty: the nodes on view are
    // the top-level ones.
    bool FPlainView = true;
    int FFocusedColumn = kColumnNone;
    int FUpdateDepth = 0;
    unsigned FPendingChanges = 0;
    std::uint64_t FChangeCount = 0;
    std::uint64_t FStructureChangeCount = 0;
    std::uint64_t FClearCount = 0;
    std::vector<TNodeId> FDirtyParents;

    TTextArena FTexts;
    TNamePool FNames;
    std::array<std::unique_ptr<TCousin[]>, kCousinRows> FCousins;
    TTextRef FCommonValues[std::size(kCommonValues)] =
        {}; // shared texts of values that repeat everywhere
    // The values of nodes with blocks other than "null" (kOwnValue), by block: few, since a
    // container's value is "null" unless an edit gave it another.
    std::unordered_map<std::uint32_t, TTextRef> FBlockValues;
    // Names of the members of a wide parent, appended one after the other: the first
    // kWideProbe past the cousins are interned, and when hardly any of them was known the
    // rest of that parent's names are stored without the lookup table (one object of
    // millions of distinct names would otherwise fill it for nothing).
    static constexpr std::uint32_t kWideProbe = 4096;
    TNodeId FWideParent = kNoNode;
    std::uint32_t FWideKnown = 0;
    bool FWideUnshared = false;

    struct TChildList {
        TNodeId Parent = kNoNode;
        std::uint64_t Stamp = ~std::uint64_t{0};
        std::vector<TNodeId> Children;
    };
    std::vector<TChildList> FChildLists;
    std::size_t FNextChildList = 0;

    std::vector<TNodeStoreObserver*> FObservers;
    std::unique_ptr<TReaderGate> FReaders = std::make_unique<TReaderGate>();
};
