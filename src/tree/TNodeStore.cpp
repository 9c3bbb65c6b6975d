/*
 * Keeps a tree of nodes as records in paged arrays, addressed by id, where a node that has had
 * children owns a block holding its first child, child count and level. A compact store keeps the
 * children of a parent at consecutive ids and needs no sibling links; Link() builds them before
 * the first edit that changes the structure. Most edits check the node, change the records and
 * then ask Quiet() whether the observers are to be told one by one. Inside an update bracket they
 * are not: the kinds of change are collected and handed over once by EndUpdate(). Names and values
 * live in text pools, and records hold references into them.
 */
#include "tree/TNodeStore.h"

#include "tree/TNodeStoreObserver.h"
#include "json/TPageMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Below this many children, walking from the nearer end is as cheap as a remembered list.
constexpr std::uint32_t kWalkChildrenUpTo = 64;
// How many wide parents ChildAt() remembers at once; a fifth one overwrites the oldest list.
constexpr std::size_t kChildLists = 4;

// Reported when the whole content is replaced, as Clear() and Adopt() do: nothing a view knew of
// the old tree holds any longer.
constexpr unsigned kAllChanges = TNodeStoreObserver::kStructure | TNodeStoreObserver::kData |
                                 TNodeStoreObserver::kVisibility | TNodeStoreObserver::kExpansion |
                                 TNodeStoreObserver::kSelection | TNodeStoreObserver::kFocus;

} // namespace

// Even an empty store has its root and the root's block, which the other methods read without a
// check.
TNodeStore::TNodeStore() {
    Reset();
}

// Readers have to be done before the pages they read are given back.
TNodeStore::~TNodeStore() {
    FReaders->WaitIdle();
    // A large store's pages are given back, so that a large document's records are not held
    // once it is gone; a small store's (one page of records) may serve the next one.
    const bool small = FEnd <= TRecords::kMask + 1;
    FRecords.Release(small);
    FBlocks.Release(small);
    FLinks.Release(small);
}

// Finds a block but does not take it: neither the free list nor FBlockEnd moves here.
// AttachBlock() does that once nothing can fail any more, so an exception in between loses no
// block.
std::uint32_t TNodeStore::TakeBlock() {
    if (FBlockFree != kNoBlock) {
        return FBlockFree;
    }
    // A block number shares its field in the record with flag bits, so it has to stay below the
    // mask.
    if (FBlockEnd == kBlockMask) {
        throw std::length_error("too many nodes");
    }
    FBlocks.Ensure(FBlockEnd);
    return FBlockEnd;
}

// Gives a leaf the block it needs before it can have children. The record's Value field holds the
// text reference until now and the block number from now on, so the text moves to FBlockValues, or
// is dropped if it is the shared one that a cleared kOwnValue stands for. The record must not have
// a block yet, or its number would be kept as a text.
std::uint32_t TNodeStore::AttachBlock(TNodeRecord& r, std::int32_t level) {
    const std::uint32_t block = TakeBlock();
    // The value next: keeping it is the one step that may fail after the block is found, and
    // nothing has changed yet.
    const bool own = r.Value == 0 || r.Value != FCommonValues[0];
    // The test for 0 is needed because FCommonValues[0] is itself 0 until the shared text is
    // stored; without it an empty value would pass for the shared one.
    if (own) {
        FBlockValues.insert_or_assign(block, TTextRef{r.Value});
    }
    // The next free block is linked through Children, so it has to be read before the block is
    // written anew below.
    if (block == FBlockFree) {
        FBlockFree = B(block).Children;
    } else {
        ++FBlockEnd;
    }
    // Only the record is known here, not its id, so the block starts without a parent.
    B(block) = TBlock{kNoNode, kNoNode, 0, level};
    r.Value = block;
    r.Flags = own ? (r.Flags | kOwnValue) : (r.Flags & ~kOwnValue);
    r.Up |= kHasBlock;
    return block;
}

// Puts a node's block on the free list and drops its value; a leaf has nothing to free. The record
// still says kHasBlock afterwards, so a second call for it would put the same block on the list
// twice.
void TNodeStore::FreeBlock(TNodeRecord& r) noexcept {
    if (r.Up & kHasBlock) {
        // The block keeps its parent and first child (a walk may still climb through a freed
        // slot); the next use writes it anew.
        B(r.Value).Children = FBlockFree;
        FBlockFree = r.Value;
        if (r.Flags & kOwnValue) {
            FBlockValues.erase(r.Value);
        }
    }
}

// For a node with kOwnValue set only: the flag promises the entry, and the lookup does not check
// for it.
TTextRef TNodeStore::OwnValue(std::uint32_t block) const {
    return FBlockValues.find(block)->second;
}

// Writes the value to where the node keeps it: the record of a leaf, FBlockValues for a node with
// a block, or nowhere but in the cleared kOwnValue flag if it is the shared first common value.
void TNodeStore::SetValueOf(TNodeRecord& r, TTextRef value) {
    if (!(r.Up & kHasBlock)) {
        r.Value = value;
    } else if (value != 0 && value == FCommonValues[0]) {
        // The entry and the flag go together; one without the other would make OwnValue() look up
        // nothing or leave a stale text behind.
        if (r.Flags & kOwnValue) {
            FBlockValues.erase(r.Value);
            r.Flags &= static_cast<std::uint8_t>(~kOwnValue);
        }
    } else {
        // The entry comes first because adding it may throw, and the flag must not promise a value
        // that is not there.
        FBlockValues.insert_or_assign(r.Value, value);
        r.Flags |= kOwnValue;
    }
}

// Turns a compact store into a linked one. The links are built aside and swapped in at the end, so
// a failure leaves the store compact and whole. For a block with First 5 and three children, node
// 5 gets Prev 7, Next 6 and index 0; node 6 gets Prev 5 and Next 7; node 7 gets Prev 6, no Next
// and index 2.
void TNodeStore::Link() {
    FReaders->WaitIdle();
    TLinkPages links;
    links.EnsureBelow(FEnd);
    // A compact store has no free slot and no free block: every id but kRoot is the child of
    // exactly one block, which holds it with its siblings.
    links[kRoot] = TLinks{kNoNode, kNoNode, 0, kRoot};
    // Block 0 is left out: it holds the root alone, whose links are written above.
    for (std::uint32_t block = kRootBlock; block < FBlockEnd; ++block) {
        const TBlock& b = B(block);
        const std::uint32_t count = b.Count();
        for (std::uint32_t i = 0; i < count; ++i) {
            const TNodeId id = b.First + i;
            // The Prev of a first child is the last child, not a sibling before it. Appending and
            // walking from the end rely on this to find the last child in one step.
            links[id] = TLinks{i ? id - 1 : b.First + count - 1, i + 1 < count ? id + 1 : kNoNode,
                               i, b.Parent};
        }
    }
    FLinks.Swap(links);
    FLinked = true;
}

// Brings the store back to a lone root. Observers, the update bracket, the focused column and the
// change counters are not touched, and readers are not waited for: a caller with a store in use
// sees to both the counters and the wait, as Clear() does.
void TNodeStore::Reset() {
    // The new first pages before the old ones go, so that a failure leaves the store as it was.
    TRecords records;
    TBlocks blocks;
    records.Ensure(kRoot);
    blocks.Ensure(kRootBlock);
    // kRoot's value is no text, not the shared "null".
    std::unordered_map<std::uint32_t, TTextRef> values{{kRootBlock, TTextRef{0}}};
    const bool small = FEnd <= TRecords::kMask + 1;
    // After the swaps the locals hold the old pages, and these are what is released below.
    FRecords.Swap(records);
    FBlocks.Swap(blocks);
    records.Release(small);
    blocks.Release(small);
    FLinks.Release(small);
    FLinked = false;
    // The root alone is counted, so it has id 0 and the nodes start at 1.
    FEnd = 1;
    // The root is visible and expanded from the start, and SetVisible() and SetExpanded() refuse
    // to change that, so the top level can be shown.
    FRecords[kRoot] = TNodeRecord{kHasBlock | kLastInBlock, 0, kRootBlock, 0,
                                  kInUse | kVisible | kExpanded | kOwnValue};
    // The root needs a block to be in like any other node. Levels run from -1 for this block to 0
    // for the one with the top-level nodes.
    FBlocks[0] = TBlock{kRoot, kRoot, 1, -1};
    FBlocks[kRootBlock] = TBlock{kRoot, kNoNode, 0, 0};
    FBlockEnd = kRootBlock + 1;
    FBlockFree = kNoBlock;
    FFreeHead = kNoNode;
    FCount = 0;
    FWideParent = kNoNode;
    FSelectedCount = 0;
    FSelectionParent = kRoot;
    FFocused = kNoNode;
    FPlainView = true;
    // Swapping with a temporary gives the memory back, which clear() would keep.
    std::vector<TNodeId>().swap(FDirtyParents);
    FTexts.Clear();
    FNames.Clear();
    // Cousins point into the text of the name pool, so they must go when the names do. The shared
    // values below are references into the cleared text pool and go for the same reason.
    FCousins = {};
    std::fill(std::begin(FCommonValues), std::end(FCommonValues), TTextRef{0});
    FBlockValues.swap(values);
    std::vector<TChildList>().swap(FChildLists);
    FNextChildList = 0;
}

// Null and an observer already listed are ignored, so each is told once per change. The store does
// not own its observers; one has to be removed before it is destroyed.
void TNodeStore::AddObserver(TNodeStoreObserver* observer) {
    if (observer && std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end()) {
        FObservers.push_back(observer);
    }
}

void TNodeStore::RemoveObserver(TNodeStoreObserver* observer) {
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), observer), FObservers.end());
}

// Counts a change and answers whether the caller can skip telling it. In a bracket the kind is
// noted for EndUpdate() and the answer is true; outside one it is true when nobody listens. An
// edit that calls this must do so once, or the count runs ahead.
bool TNodeStore::Quiet(unsigned kind) {
    ++FChangeCount;
    if (FUpdateDepth > 0) {
        FPendingChanges |= kind;
        return true;
    }
    return FObservers.empty();
}

// The size is read anew in each round, so a list that shrinks during a call is not overrun.
template <typename F> void TNodeStore::Tell(F&& call) {
    // By index: an observer may remove itself while being told.
    for (std::size_t i = 0; i < FObservers.size(); ++i) {
        call(*FObservers[i]);
    }
}

// Sent before anything is written, so an observer can still read the old data. In a bracket it is
// left out, as BeginReset() has already been sent.
void TNodeStore::DataAboutToChange(TNodeId node) {
    if (FUpdateDepth == 0) {
        Tell([&](TNodeStoreObserver& o) { o.DataAboutToChange(node); });
    }
}

// The root does not count as a valid node here. Free and detached slots lie below FEnd too, but
// lack kInUse.
bool TNodeStore::IsValid(TNodeId node) const {
    return node != kRoot && node < FEnd && (R(node).Flags & kInUse);
}

// Called before anything changes, so a wrong id leaves the store as it was. kRoot and kNoNode are
// both 0, so a method that allows the root takes kNoNode for it.
void TNodeStore::Require(TNodeId node, bool rootAllowed) const {
    if (node == kRoot ? !rootAllowed : !IsValid(node)) {
        throw std::invalid_argument("not a node of this store");
    }
}

// --- Building and removing ---

TNodeId TNodeStore::TakeSlot() {
    FReaders->WaitIdle();
    // A compact store finds children by counting ids up from the first, which a new id put in just
    // anywhere would break.
    MakeLinked();
    // Freed slots are used before the store grows, the last one freed first; the free list runs
    // through Index. The slot's record and links are stale or unset here, and the caller must
    // write both.
    TNodeId id = FFreeHead;
    if (id != kNoNode) {
        FFreeHead = L(id).Index;
    } else {
        if (FEnd == kMaxNodes) {
            throw std::length_error("too many nodes");
        }
        id = FEnd;
        // FEnd moves after both pages are there, so a failure leaves the id unused.
        FRecords.Ensure(id);
        FLinks.Ensure(id);
        ++FEnd;
    }
    ++FCount;
    // Voids the child lists ChildAt() remembers, which carry this count as a stamp.
    ++FStructureChangeCount;
    return id;
}

// Makes a visible node without name or value that knows its parent but is not yet in the chain of
// siblings; LinkLast() or InsertAfter() has to put it there.
TNodeId TNodeStore::NewSlot(TNodeId parent) {
    // Depths are kept in 16 bits, so a parent at depth 65535 can take no children.
    if (DepthOf(parent) == std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("tree too deep");
    }
    MakeLinked();
    // The block before the slot, so that a failure leaves nothing half made.
    const std::uint32_t block = WithBlock(parent).Value;
    const TNodeId id = TakeSlot();
    R(id) = TNodeRecord{block, 0, 0, 0, kInUse | kVisible};
    L(id) = TLinks{kNoNode, kNoNode, 0, parent};
    return id;
}

// Appends without a walk, as the first child's Prev names the last one. With children 5 and 6,
// adding 9 sets the Next of 6 to 9, the Prev of 9 to 6 and the Prev of 5 to 9, and 9 gets index 2.
void TNodeStore::LinkLast(TNodeId parent, TNodeId node) {
    FReaders->WaitIdle();
    TBlock& b = BlockOf(parent);
    TLinks& n = L(node);
    if (b.First == kNoNode) {
        b.First = node;
        // An only child is also the last one, so its Prev is itself.
        n.Prev = node;
    } else {
        TLinks& first = L(b.First);
        const TNodeId last = first.Prev;
        L(last).Next = node;
        n.Prev = last;
        first.Prev = node;
    }
    n.Next = kNoNode;
    // Children carries kDirty beside the count: the increment leaves the flag alone, and the mask
    // keeps it out of the index. No sibling moves, so the parent need not be marked.
    n.Index = b.Children++ & ~kDirty;
    n.Parent = parent;
}

// Adds a blank node. Observers hear of the coming index before the slot exists and get the id once
// the node is linked.
TNodeId TNodeStore::AppendChild(TNodeId parent) {
    Require(parent, true);
    MakeLinked();
    const bool quiet = Quiet(TNodeStoreObserver::kStructure);
    const std::uint32_t index = ChildCount(parent);
    if (!quiet) {
        Tell([&](TNodeStoreObserver& o) { o.NodeAboutToBeInserted(parent, index); });
    }
    const TNodeId node = NewSlot(parent);
    LinkLast(parent, node);
    if (!quiet) {
        Tell([&](TNodeStoreObserver& o) { o.NodeInserted(parent, index, node); });
    }
    return node;
}

TNodeId TNodeStore::AppendChild(TNodeId parent, const TNodeData& data) {
    return AppendChild(parent, data, std::string_view{});
}

// Writes the record once, complete, so the insertion is the only thing observers are told. An
// empty originalNumber means there is none.
TNodeId TNodeStore::AppendChild(TNodeId parent, const TNodeData& data,
                                std::string_view originalNumber) {
    Require(parent, true);
    FReaders->WaitIdle(); // before the name goes into the pool
    MakeLinked();
    // This way in does not go through NewSlot(), so the depth is checked here, before observers
    // are told of an insertion that could not follow.
    const std::uint16_t parentDepth = DepthOf(parent);
    if (parentDepth == std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("tree too deep");
    }
    const bool quiet = Quiet(TNodeStoreObserver::kStructure);
    const std::uint32_t index = ChildCount(parent);
    if (!quiet) {
        Tell([&](TNodeStoreObserver& o) { o.NodeAboutToBeInserted(parent, index); });
    }
    // Texts first: if storing them throws, no half-made node is left behind.
    const TNameId name = InternAt(parent, parentDepth, index, data.Name);
    const TTextRef value = StoreValue(data.Value, originalNumber);
    // The parent's block comes before the slot: if making it fails, no slot has been taken and
    // counted.
    const std::uint32_t block = WithBlock(parent).Value;
    const TNodeId node = TakeSlot();
    R(node) = TNodeRecord{block, name, value, data.NodeType,
                          static_cast<std::uint8_t>(kInUse | kVisible | (data.Shown ? kShown : 0) |
                                                    (originalNumber.empty() ? 0 : kHasOriginal))};
    LinkLast(parent, node);
    if (!quiet) {
        Tell([&](TNodeStoreObserver& o) { o.NodeInserted(parent, index, node); });
    }
    return node;
}

TNodeId TNodeStore::InsertAfter(TNodeId after) {
    Require(after, false);
    MakeLinked();
    const TNodeId parent = Parent(after);
    // Behind the last child nothing has to be renumbered, so that case is a plain append, and
    // below there is always a next sibling to relink.
    if (L(after).Next == kNoNode) {
        return AppendChild(parent);
    }
    const bool quiet = Quiet(TNodeStoreObserver::kStructure);
    // The index is there for the observers, so the cost of finding it is spared when nobody is
    // told.
    const std::uint32_t index = quiet ? 0 : SiblingIndex(after) + 1;
    if (!quiet) {
        Tell([&](TNodeStoreObserver& o) { o.NodeAboutToBeInserted(parent, index); });
    }
    const TNodeId node = NewSlot(parent);
    TLinks& a = L(after);
    TLinks& n = L(node);
    n.Prev = after;
    n.Next = a.Next;
    L(a.Next).Prev = node;
    a.Next = node;
    // Later siblings keep their old indices for now: inserting after the first of 0, 1, 2 gives 0,
    // 1, 1, 2 until Renumber() makes it 0, 1, 2, 3.
    n.Index = a.Index + 1;
    ++BlockOf(parent).Children;
    MarkDirty(parent);
    // In a bracket this waits for EndUpdate(), so many insertions under one parent can share one
    // renumbering.
    if (FUpdateDepth == 0) {
        FlushIndices();
    }
    if (!quiet) {
        Tell([&](TNodeStoreObserver& o) { o.NodeInserted(parent, index, node); });
    }
    return node;
}

// Takes a node out of its parent's chain and count. The node's own links stay as they are: the
// walk in RemoveSubtree() and a later AttachNode() still need its parent.
void TNodeStore::Unlink(TNodeId node) {
    FReaders->WaitIdle();
    TBlock& b = B(R(node).Up & kBlockMask);
    const TLinks& n = L(node);
    if (b.First == node) {
        b.First = n.Next;
        if (n.Next) {
            L(n.Next).Prev = n.Prev; // the new first child takes over the last-child link
        }
    } else {
        L(n.Prev).Next = n.Next;
        if (n.Next) {
            L(n.Next).Prev = n.Prev;
        } else {
            // The last child goes, so the first one's Prev has to move back: with 5, 6, 7,
            // removing 7 makes the Prev of 5 point to 6.
            L(b.First).Prev = n.Prev;
        }
    }
    --b.Children;
    // Taking out the last child shifts no index, so the parent is marked only if siblings follow.
    if (n.Next) {
        MarkDirty(b.Parent);
    }
}

// Frees the subtree for good. Its ids may be handed out again by the next insertion, so none of
// them may be kept.
void TNodeStore::DeleteNode(TNodeId node) {
    Require(node, false);
    RemoveSubtree(node, false);
}

// Takes the subtree out but keeps its slots, so the ids stay its own until AttachNode() puts it
// back or ReleaseNode() frees it. Observers see the same removal as for a deletion.
void TNodeStore::DetachNode(TNodeId node) {
    Require(node, false);
    RemoveSubtree(node, true);
}

// The shared part of deleting and detaching: observers are told while the subtree is still whole,
// then it is unlinked and each of its nodes is freed or marked detached.
void TNodeStore::RemoveSubtree(TNodeId node, bool keep) {
    FReaders->WaitIdle();
    MakeLinked();
    const TNodeId parent = Parent(node);
    const bool quiet = Quiet(TNodeStoreObserver::kStructure);
    const std::uint32_t index = quiet ? 0 : SiblingIndex(node);
    if (!quiet) {
        Tell([&](TNodeStoreObserver& o) { o.NodeAboutToBeRemoved(parent, index, node); });
    }
    Unlink(node);
    const std::uint32_t selectedBefore = FSelectedCount;
    const TNodeId focusedBefore = FFocused;
    // Pre-order walk; a freed slot and its freed block keep their links until reused, so the
    // walk can still climb through nodes already freed. The free lists run through a slot's
    // Index and a block's Children, which the walk never reads.
    for (TNodeId n = node; n != kNoNode;) {
        const TNodeId next = Next(n, node);
        TNodeRecord& r = R(n);
        // Selection and focus are dropped in both cases; a subtree that is put back comes back
        // unselected.
        if (r.Flags & kSelected) {
            --FSelectedCount;
        }
        if (n == FFocused) {
            FFocused = kNoNode;
        }
        if (keep) {
            // Out of the tree but whole: links, record, visibility and expansion stay.
            r.Flags = static_cast<std::uint8_t>((r.Flags & ~(kInUse | kSelected)) | kDetached);
        } else {
            // Has to come before the flags are cleared, as it reads kOwnValue to know whether
            // there is a value to drop.
            FreeBlock(r);
            r.Flags = 0;
            L(n).Index = FFreeHead;
            FFreeHead = n;
        }
        --FCount;
        n = next;
    }
    ++FStructureChangeCount;
    // If the parent of the selected siblings was removed, they went with it and the count is 0, so
    // this also covers a parent that no longer exists.
    if (FSelectedCount == 0) {
        FSelectionParent = kRoot;
    }
    if (FUpdateDepth == 0) {
        FlushIndices();
    }
    // Quiet() has noted the structure change only, so what happened to selection and focus on the
    // way is added to the bracket here.
    if (FUpdateDepth > 0) {
        if (FSelectedCount != selectedBefore) {
            FPendingChanges |= TNodeStoreObserver::kSelection;
        }
        if (FFocused != focusedBefore) {
            FPendingChanges |= TNodeStoreObserver::kFocus;
        }
        return;
    }
    if (quiet) {
        return;
    }
    // Selection and focus are told after the removal, so a view never looks up a node that is
    // half gone.
    Tell([&](TNodeStoreObserver& o) { o.NodeRemoved(parent, index); });
    if (FSelectedCount != selectedBefore) {
        Tell([&](TNodeStoreObserver& o) { o.SelectionChanged(kNoNode); });
    }
    if (FFocused != focusedBefore) {
        Tell([&](TNodeStoreObserver& o) { o.FocusChanged(kNoNode, FFocusedColumn); });
    }
}

// Undoes DetachNode(): puts the subtree back under the same parent, behind place.After or in front
// of all siblings if that is kNoNode. Everything is checked before the first change, so a place
// that no longer fits throws and leaves the tree as it is.
void TNodeStore::AttachNode(TNodeId node, TPlace place) {
    FReaders->WaitIdle();
    if (node == kRoot || node >= FEnd || !(R(node).Flags & kDetached) ||
        Parent(node) != place.Parent) {
        throw std::invalid_argument("not a node taken out of this place");
    }
    Require(place.Parent, true);
    if (place.After != kNoNode && (!IsValid(place.After) || Parent(place.After) != place.Parent)) {
        throw std::invalid_argument("not a child of the place's parent");
    }
    // A detached node is only ever in a linked store, and its parent kept its block.
    assert(FLinked && (R(place.Parent).Up & kHasBlock));
    // The model of a view lists only visible nodes; a hidden one comes back through a bracket.
    const bool hidden = !(R(node).Flags & kVisible);
    if (hidden) {
        BeginUpdate();
    }
    const TNodeId parent = place.Parent;
    const bool quiet = Quiet(TNodeStoreObserver::kStructure);
    const std::uint32_t index = quiet || place.After == kNoNode ? 0 : SiblingIndex(place.After) + 1;
    if (!quiet) {
        Tell([&](TNodeStoreObserver& o) { o.NodeAboutToBeInserted(parent, index); });
    }
    // The detached nodes kept their links, so the usual walk finds them all. Each is in use and
    // counted again.
    for (TNodeId n = node; n != kNoNode; n = Next(n, node)) {
        TNodeRecord& r = R(n);
        r.Flags = static_cast<std::uint8_t>((r.Flags & ~kDetached) | kInUse);
        ++FCount;
    }
    TBlock& b = BlockOf(parent);
    TLinks& n = L(node);
    // The new first child takes the last-child link from the old one. With children 5 and 6,
    // putting 9 in front gives 9 the Next 5 and the Prev 6, and the Prev of 5 becomes 9.
    if (place.After == kNoNode) {
        const TNodeId first = b.First;
        n.Next = first;
        if (first != kNoNode) {
            n.Prev = L(first).Prev; // the last child
            L(first).Prev = node;
        } else {
            n.Prev = node;
        }
        b.First = node;
    } else {
        TLinks& a = L(place.After);
        n.Prev = place.After;
        n.Next = a.Next;
        // If After was the last child, the node is now, and the first child's Prev has to say so.
        if (a.Next != kNoNode) {
            L(a.Next).Prev = node;
        } else {
            L(b.First).Prev = node;
        }
        a.Next = node;
    }
    ++b.Children;
    ++FStructureChangeCount;
    // Marked even when the node goes to the end: its own Index still dates from before it was
    // taken out.
    MarkDirty(parent);
    if (FUpdateDepth == 0) {
        FlushIndices();
    }
    if (!quiet) {
        Tell([&](TNodeStoreObserver& o) { o.NodeInserted(parent, index, node); });
    }
    if (hidden) {
        EndUpdate();
    }
}

// Frees a detached subtree when it will not be put back. DetachNode() has already lowered FCount
// and told the observers, so neither happens here. The texts stay in the pools until the whole
// content goes.
void TNodeStore::ReleaseNode(TNodeId node) {
    FReaders->WaitIdle();
    if (node == kRoot || node >= FEnd || !(R(node).Flags & kDetached)) {
        throw std::invalid_argument("not a node taken out of this store");
    }
    for (TNodeId n = node; n != kNoNode;) {
        const TNodeId next = Next(n, node);
        TNodeRecord& r = R(n);
        FreeBlock(r);
        r.Flags = 0;
        L(n).Index = FFreeHead;
        FFreeHead = n;
        n = next;
    }
    ++FStructureChangeCount;
}

// The bracket makes observers hear BeginReset() while the old tree still stands and EndReset()
// when the empty one is ready.
void TNodeStore::Clear() {
    FReaders->WaitIdle();
    TUpdateGuard guard(*this);
    Quiet(kAllChanges);
    ++FStructureChangeCount;
    ++FClearCount;
    Reset();
}

// Takes over the content of another store without copying a node, so the ids are those the other
// store gave. The other store is left with this one's former content. It must have no observers,
// as nobody is told what happens to it.
void TNodeStore::Adopt(TNodeStore& other) {
    assert(other.FObservers.empty() && other.FUpdateDepth == 0);
    FReaders->WaitIdle();
    other.FReaders->WaitIdle();
    TUpdateGuard guard(*this);
    Quiet(kAllChanges);
    ++FStructureChangeCount;
    ++FClearCount;
    // The content moves; observers, readers, the bracket, the counters and the focused column
    // are the store's own.
    using std::swap;
    FRecords.Swap(other.FRecords);
    FBlocks.Swap(other.FBlocks);
    FLinks.Swap(other.FLinks);
    // Flags, ends and counts must travel with the pages they describe. A new member that belongs
    // to the content has to be added here and in Reset().
    swap(FLinked, other.FLinked);
    swap(FBlockEnd, other.FBlockEnd);
    swap(FBlockFree, other.FBlockFree);
    swap(FEnd, other.FEnd);
    swap(FFreeHead, other.FFreeHead);
    swap(FCount, other.FCount);
    swap(FSelectedCount, other.FSelectedCount);
    swap(FSelectionParent, other.FSelectionParent);
    swap(FFocused, other.FFocused);
    swap(FPlainView, other.FPlainView);
    swap(FDirtyParents, other.FDirtyParents);
    FTexts.Swap(other.FTexts);
    FNames.Swap(other.FNames);
    // Follows the names, whose text it points into.
    swap(FCousins, other.FCousins);
    swap(FCommonValues, other.FCommonValues);
    swap(FBlockValues, other.FBlockValues);
    swap(FWideParent, other.FWideParent);
    swap(FWideKnown, other.FWideKnown);
    swap(FWideUnshared, other.FWideUnshared);
    // Remembered child lists are stamped with the structure count of their own store.
    FChildLists.clear();
    FNextChildList = 0;
    other.FChildLists.clear();
    other.FNextChildList = 0;
    ++other.FStructureChangeCount;
    ++other.FClearCount;
}

// --- Records ---

TNameId TNodeStore::InternWideProbe(TNodeId parent, std::uint32_t index, std::string_view name) {
    // Reached for children from index kCousins on. The probe starts over for another parent, and
    // also for the same one when it is filled again from that index.
    if (parent != FWideParent || index == kCousins) {
        FWideParent = parent;
        FWideKnown = 0;
        FWideUnshared = false;
    }
    if (FWideUnshared) {
        return FNames.AddUnshared(name);
    }
    const TNameId id = FNames.Intern(name);
    // The first kWideProbe of these names are interned and the ones already known counted. If
    // fewer than one in 64 was known, as with an object keyed by ids, looking up the rest would
    // hardly save text, so later names skip Intern(). A parent first met beyond the probe is never
    // judged, and its names are all interned.
    if (index < kCousins + kWideProbe) {
        FWideKnown += FNames.LastWasKnown() ? 1 : 0;
        if (index == kCousins + kWideProbe - 1) {
            FWideUnshared = FWideKnown < kWideProbe / 64;
        }
    }
    return id;
}

TNameId TNodeStore::InternAt(TNodeId parent, std::uint16_t depth, std::uint32_t index,
                             std::string_view name) {
    // Name 0 stands for no name and needs no entry in the pool.
    if (name.empty()) {
        return 0;
    }
    if (index >= kCousins) {
        return InternWide(parent, index, name);
    }
    // The cache slot is picked by depth and index, because in an array of like objects the second
    // member, say, has the same name each time.
    return InternCousin(CousinRow(depth)[index], name);
}

// The cache keeps a view of the pool's text and not of the caller's, which may be gone by the next
// comparison.
TNameId TNodeStore::InternNewCousin(TCousin& cousin, std::string_view name) {
    const TNameId id = FNames.Intern(name);
    const std::string_view stored = FNames.Get(id);
    cousin = TCousin{id, static_cast<std::uint32_t>(stored.size()), stored.data()};
    return id;
}

// Values that occur again and again share one text; a negative number means the value is not one
// of them.
TTextRef TNodeStore::StoreValue(std::string_view value) {
    const int common = CommonValue(value);
    return common >= 0 ? CommonRef(common) : FTexts.Add(value);
}

TTextRef TNodeStore::StoreValue(std::string_view value, std::string_view originalNumber) {
    // A value with an original has a text of its own: the original follows it.
    return originalNumber.empty() ? StoreValue(value) : FTexts.AddPair(value, originalNumber);
}

// The text is stored before the record is touched, so a failure there leaves the old value. The
// new text has no original behind it, so that flag must go, or whatever follows the text would be
// read as one.
void TNodeStore::SetValueRef(TNodeId node, std::string_view value) {
    const TTextRef ref = StoreValue(value);
    TNodeRecord& r = R(node);
    SetValueOf(r, ref);
    r.Flags &= static_cast<std::uint8_t>(~kHasOriginal);
}

// Replaces name, value, type and shown flag with a single notice to observers.
void TNodeStore::SetData(TNodeId node, const TNodeData& data) {
    Require(node, false);
    FReaders->WaitIdle();
    DataAboutToChange(node);
    // The new name is held back until the value is stored too, so a failure in either leaves the
    // node as it was.
    const TNameId name = FNames.Intern(data.Name);
    SetValueRef(node, data.Value);
    TNodeRecord& r = R(node);
    r.Name = name;
    r.Type = data.NodeType;
    r.Flags = data.Shown ? (r.Flags | kShown) : (r.Flags & ~kShown);
    if (!Quiet(TNodeStoreObserver::kData)) {
        Tell([&](TNodeStoreObserver& o) { o.DataChanged(node); });
    }
}

// The old name is not compared, so setting the same one again counts as a change and is told.
void TNodeStore::SetName(TNodeId node, std::string_view name) {
    Require(node, false);
    FReaders->WaitIdle();
    DataAboutToChange(node);
    R(node).Name = FNames.Intern(name);
    if (!Quiet(TNodeStoreObserver::kData)) {
        Tell([&](TNodeStoreObserver& o) { o.DataChanged(node); });
    }
}

// Also forgets the original number, which belonged to the old value.
void TNodeStore::SetValue(TNodeId node, std::string_view value) {
    Require(node, false);
    DataAboutToChange(node);
    SetValueRef(node, value);
    if (!Quiet(TNodeStoreObserver::kData)) {
        Tell([&](TNodeStoreObserver& o) { o.DataChanged(node); });
    }
}

// Changes the type alone; value text and children stay, whatever the new type is.
void TNodeStore::SetNodeType(TNodeId node, std::uint8_t type) {
    Require(node, false);
    DataAboutToChange(node);
    R(node).Type = type;
    if (!Quiet(TNodeStoreObserver::kData)) {
        Tell([&](TNodeStoreObserver& o) { o.DataChanged(node); });
    }
}

// Any non-zero value is kept as a single bit. This is part of the node's data and has nothing to
// do with kVisible, which the view goes by.
void TNodeStore::SetShown(TNodeId node, std::uint8_t shown) {
    Require(node, false);
    TNodeRecord& r = R(node);
    r.Flags = shown ? (r.Flags | kShown) : (r.Flags & ~kShown);
    if (!Quiet(TNodeStoreObserver::kData)) {
        Tell([&](TNodeStoreObserver& o) { o.DataChanged(node); });
    }
}

// Puts back a state by its references, so no text is stored again. They must come from this store
// and from its present content: Clear() and Adopt() replace the pools they point into.
void TNodeStore::SetRecordState(TNodeId node, const TRecordState& state) {
    FReaders->WaitIdle();
    Require(node, false);
    DataAboutToChange(node);
    TNodeRecord& r = R(node);
    r.Name = state.Name;
    SetValueOf(r, state.Value);
    r.Type = state.Type;
    // Bits outside kRecordFlags are the record's own and are not taken from the saved state.
    r.Flags = static_cast<std::uint8_t>((r.Flags & ~kRecordFlags) | (state.Flags & kRecordFlags));
    if (!Quiet(TNodeStoreObserver::kData)) {
        Tell([&](TNodeStoreObserver& o) { o.DataChanged(node); });
    }
}

// Sets or removes the original text of a number. The value itself reads the same afterwards, so
// the change is counted but no DataChanged() follows.
void TNodeStore::SetOriginalNumber(TNodeId node, std::string_view text) {
    Require(node, false);
    DataAboutToChange(node);
    ++FChangeCount;
    TNodeRecord& r = R(node);
    if (text.empty()) {
        // The value text stays where it is; the original behind it is simply not read again.
        r.Flags &= static_cast<std::uint8_t>(~kHasOriginal);
        return;
    }
    // The original is found right behind the value, so the value is stored once more together with
    // it. This also gives a shared value a text of its own.
    SetValueOf(r, FTexts.AddPair(FTexts.Get(ValueOf(r)), text));
    r.Flags |= kHasOriginal;
}

// --- Links ---

TNodeId TNodeStore::ChildAt(TNodeId parent, std::uint32_t index) {
    // Tries the cheapest way first: plain arithmetic in a compact store, a short walk for few
    // children, a remembered list for many. An index past the end gives kNoNode.
    const TNodeRecord& r = R(parent);
    if (!(r.Up & kHasBlock)) {
        return kNoNode;
    }
    const TBlock& b = B(r.Value);
    const std::uint32_t count = b.Count();
    if (index >= count) {
        return kNoNode;
    }
    const TNodeId first = b.First;
    // With First 20, the child at index 3 is node 23.
    if (!FLinked) {
        return first + index;
    }
    // With ten children, index 7 lies beyond the middle, so the walk starts at the last child,
    // index 9, and takes two steps back.
    if (count <= kWalkChildrenUpTo) {
        if (index <= count / 2) {
            TNodeId c = first;
            for (std::uint32_t i = 0; i < index; ++i) {
                c = L(c).Next;
            }
            return c;
        }
        TNodeId c = L(first).Prev;
        for (std::uint32_t i = count - 1; i > index; --i) {
            c = L(c).Prev;
        }
        return c;
    }
    // A list holds for as long as the structure count stands still; a change anywhere in the tree
    // voids every list, not just that of the parent concerned.
    for (const TChildList& list : FChildLists) {
        if (list.Parent == parent && list.Stamp == FStructureChangeCount) {
            return list.Children[index];
        }
    }
    // The lists are filled up first and then replaced in turn: after the fourth, the next to go is
    // list 0.
    if (FChildLists.size() < kChildLists) {
        FChildLists.emplace_back();
        FNextChildList = FChildLists.size() - 1;
    }
    TChildList& list = FChildLists[FNextChildList];
    FNextChildList = (FNextChildList + 1) % kChildLists;
    list.Parent = parent;
    list.Stamp = FStructureChangeCount;
    list.Children.clear();
    list.Children.reserve(count);
    for (TNodeId c = first; c != kNoNode; c = L(c).Next) {
        list.Children.push_back(c);
    }
    return list.Children[index];
}

// The flag in the block keeps a parent from being listed twice, however many of its children come
// and go.
void TNodeStore::MarkDirty(TNodeId parent) {
    TBlock& b = BlockOf(parent);
    if (!(b.Children & kDirty)) {
        FDirtyParents.push_back(parent);
        b.Children |= kDirty;
    }
}

// Walks the chain and counts from 0; the order itself is not touched.
void TNodeStore::Renumber(TNodeId parent) const {
    // Sibling indices are a cache of the links; refreshing them does not change the tree, so
    // readers may do it (only ever inside a bracket, where one thread owns the store).
    TBlock& b = BlockOf(parent);
    std::uint32_t i = 0;
    for (TNodeId c = b.First; c != kNoNode; c = L(c).Next) {
        L(c).Index = i++;
    }
    // The parent may still be listed in FDirtyParents; FlushIndices() sees from the cleared flag
    // that nothing is left to do.
    b.Children &= ~kDirty;
}

// Called after each edit outside a bracket and once at the end of one, so stale indices exist only
// within a bracket.
void TNodeStore::FlushIndices() {
    for (const TNodeId parent : FDirtyParents) {
        // A parent freed since (its slot perhaps reused) is skipped or renumbered for nothing.
        const TNodeRecord& p = R(parent);
        if ((p.Flags & kInUse) && (p.Up & kHasBlock) && (B(p.Value).Children & kDirty)) {
            Renumber(parent);
        }
    }
    FDirtyParents.clear();
}

// --- Tree order and visibility ---

TNodeId TNodeStore::Previous(TNodeId node) const {
    if (node == kRoot) {
        return kNoNode;
    }
    // The node before this one in tree order is the deepest last descendant of the sibling before
    // it, or the parent if there is no such sibling. For the first top-level node that parent is
    // the root, whose 0 also reads as kNoNode.
    TNodeId prev = PrevSibling(node);
    if (prev == kNoNode) {
        return Parent(node);
    }
    while (FirstChildOf(R(prev)) != kNoNode) {
        prev = LastChild(prev);
    }
    return prev;
}

// Sets the node's own flag only. Its descendants keep theirs, and IsOnView() takes the ancestors
// into account.
void TNodeStore::SetVisible(TNodeId node, bool visible) {
    Require(node, true);
    TNodeRecord& r = R(node);
    if (node == kRoot || ((r.Flags & kVisible) != 0) == visible) {
        return;
    }
    r.Flags = visible ? (r.Flags | kVisible) : (r.Flags & ~kVisible);
    // FPlainView means that no node was ever hidden or expanded, so the rows on view are just the
    // top level. Showing or collapsing a node again does not bring it back; fresh content does.
    FPlainView = FPlainView && visible;
    if (!Quiet(TNodeStoreObserver::kVisibility)) {
        Tell([&](TNodeStoreObserver& o) { o.VisibilityChanged(node); });
    }
}

// A node is on view if it is visible and each ancestor below the root is both visible and
// expanded. Whether the node itself is expanded does not matter.
bool TNodeStore::IsOnView(TNodeId node) const {
    if (node == kRoot || !(R(node).Flags & kVisible)) {
        return false;
    }
    constexpr std::uint8_t kOpen = kVisible | kExpanded;
    for (TNodeId p = Parent(node); p != kRoot; p = Parent(p)) {
        if ((R(p).Flags & kOpen) != kOpen) {
            return false;
        }
    }
    return true;
}

// Passing kNoNode asks for the first node on view, and kNoNode comes back after the last.
TNodeId TNodeStore::NextOnView(TNodeId node) const {
    // From a node on view, climbing only ever reaches ancestors on view, so the first visible
    // node found this way is on view too.
    TNodeId c;
    if (node == kNoNode) {
        c = First();
    } else {
        const TNodeRecord& r = R(node);
        const TNodeId first = (r.Flags & kExpanded) ? FirstChildOf(r) : kNoNode;
        c = first ? first : NextSkipChildren(node);
    }
    // A hidden node is passed over with its whole subtree.
    while (c != kNoNode && !(R(c).Flags & kVisible)) {
        c = NextSkipChildren(c);
    }
    return c;
}

// Without the shortcut this walks the tree but never enters a hidden or collapsed node, so the
// cost follows the rows on view and the hidden nodes among them.
std::uint32_t TNodeStore::CountOnView() const {
    if (FPlainView) {
        return ChildCount(kRoot);
    }
    std::uint32_t count = 0;
    for (TNodeId c = First(); c != kNoNode;) {
        const TNodeRecord& r = R(c);
        if (r.Flags & kVisible) {
            ++count;
            const TNodeId first = (r.Flags & kExpanded) ? FirstChildOf(r) : kNoNode;
            if (first) {
                c = first;
                continue;
            }
        }
        c = NextSkipChildren(c);
    }
    return count;
}

// --- Expansion ---

void TNodeStore::SetExpanded(TNodeId node, bool expanded) {
    Require(node, true);
    TNodeRecord& r = R(node);
    if (node == kRoot || ((r.Flags & kExpanded) != 0) == expanded) {
        return;
    }
    // A leaf can be expanded too; children added to it later are then on view at once.
    r.Flags = expanded ? (r.Flags | kExpanded) : (r.Flags & ~kExpanded);
    FPlainView = FPlainView && !expanded;
    if (!Quiet(TNodeStoreObserver::kExpansion)) {
        Tell([&](TNodeStoreObserver& o) { o.ExpansionChanged(node); });
    }
}

// The visitor must not add or remove nodes, as it is handed records straight from the pages.
template <typename F> void TNodeStore::EachInTree(F&& visit) {
    // In the order of the ids, which is cheaper than tree order: the records one after the
    // other. Free and detached slots are not in use.
    for (TNodeId start = 1; start < FEnd;) {
        // The pointer may run only within one page, so each round stops at the page's end. If the
        // mask were 255, the rounds would cover 1 to 255, then 256 to 511, and so on up to FEnd.
        const TNodeId end = std::min<TNodeId>(FEnd, (start | TRecords::kMask) + 1);
        TNodeRecord* r = &FRecords[start];
        for (TNodeId n = start; n < end; ++n, ++r) {
            if (r->Flags & kInUse) {
                visit(*r);
            }
        }
        start = end;
    }
}

// The bracket is opened before it is known whether anything changes, so observers see a reset
// either way, with no expansion bit if all was open already.
void TNodeStore::ExpandAll() {
    TUpdateGuard guard(*this);
    bool changed = false;
    EachInTree([&](TNodeRecord& r) {
        if (!(r.Flags & kExpanded) && FirstChildOf(r)) {
            r.Flags |= kExpanded;
            changed = true;
        }
    });
    if (changed) {
        FPlainView = false;
        Quiet(TNodeStoreObserver::kExpansion);
    }
}

// FPlainView is left as it is: hidden nodes or expanded leaves may remain, so the rows still have
// to be counted. The root is not visited and stays open.
void TNodeStore::CollapseAll() {
    TUpdateGuard guard(*this);
    bool changed = false;
    EachInTree([&](TNodeRecord& r) {
        if ((r.Flags & kExpanded) && FirstChildOf(r)) {
            r.Flags &= static_cast<std::uint8_t>(~kExpanded);
            changed = true;
        }
    });
    if (changed) {
        Quiet(TNodeStoreObserver::kExpansion);
    }
}

// --- Selection ---

void TNodeStore::ClearSelectionQuietly() {
    // Neither counts nor tells the change; the callers do that once for their whole step.
    if (FSelectedCount == 0) {
        return;
    }
    // Selected nodes are normally children of one parent, so only those need a visit.
    // kAcrossParents, set by SelectAllOnView(), takes a walk through the tree.
    if (FSelectionParent == kAcrossParents) {
        for (TNodeId n = First(); n != kNoNode; n = Next(n)) {
            R(n).Flags &= static_cast<std::uint8_t>(~kSelected);
        }
    } else {
        for (TNodeId c = FirstChild(FSelectionParent); c != kNoNode; c = NextSibling(c)) {
            R(c).Flags &= static_cast<std::uint8_t>(~kSelected);
        }
    }
    FSelectedCount = 0;
    FSelectionParent = kRoot;
}

// Selected nodes stay siblings here: selecting a node under another parent drops the earlier
// selection first, and so does selecting one after SelectAllOnView() reached across parents.
void TNodeStore::SetSelected(TNodeId node, bool selected) {
    Require(node, false);
    TNodeRecord& r = R(node);
    if (((r.Flags & kSelected) != 0) == selected) {
        return;
    }
    bool cleared = false;
    if (selected) {
        if (FSelectedCount > 0 && FSelectionParent != Parent(node)) {
            ClearSelectionQuietly();
            cleared = true;
        }
        r.Flags |= kSelected;
        FSelectionParent = Parent(node);
        ++FSelectedCount;
    } else {
        r.Flags &= static_cast<std::uint8_t>(~kSelected);
        if (--FSelectedCount == 0) {
            FSelectionParent = kRoot;
        }
    }
    if (!Quiet(TNodeStoreObserver::kSelection)) {
        // kNoNode says that more than this one node may have changed.
        const TNodeId told = cleared ? kNoNode : node;
        Tell([&](TNodeStoreObserver& o) { o.SelectionChanged(told); });
    }
}

void TNodeStore::ClearSelection() {
    if (FSelectedCount == 0) {
        return;
    }
    ClearSelectionQuietly();
    if (!Quiet(TNodeStoreObserver::kSelection)) {
        Tell([&](TNodeStoreObserver& o) { o.SelectionChanged(kNoNode); });
    }
}

// Selects the children of the current selection parent in addition to those already selected, with
// onViewOnly just the ones a view can show.
void TNodeStore::SelectAll(bool onViewOnly) {
    if (FSelectedCount > 0 && FSelectionParent == kAcrossParents) {
        ClearSelectionQuietly(); // the selection goes back to the siblings of one parent
    }
    const TNodeId parent = SelectionParent();
    if (onViewOnly && parent != kRoot && !IsOnView(parent)) {
        return; // its children cannot be on view
    }
    const bool open = parent == kRoot || Expanded(parent);
    const std::uint32_t before = FSelectedCount;
    for (TNodeId c = FirstChild(parent); c != kNoNode; c = NextSibling(c)) {
        TNodeRecord& r = R(c);
        if ((r.Flags & kSelected) || (onViewOnly && (!open || !(r.Flags & kVisible)))) {
            continue;
        }
        r.Flags |= kSelected;
        ++FSelectedCount;
    }
    // Nothing was added, so the parent is not changed either, and an empty selection keeps kRoot.
    if (FSelectedCount == before) {
        return;
    }
    FSelectionParent = parent;
    if (!Quiet(TNodeStoreObserver::kSelection)) {
        Tell([&](TNodeStoreObserver& o) { o.SelectionChanged(kNoNode); });
    }
}

// Starts from nothing and selects each node on view, whatever its parent, so this is where a
// selection can span several parents.
void TNodeStore::SelectAllOnView() {
    const std::uint32_t before = FSelectedCount;
    ClearSelectionQuietly();
    TNodeId parent = kNoNode;
    bool across = false;
    for (TNodeId n = FirstOnView(); n != kNoNode; n = NextOnView(n)) {
        TNodeRecord& r = R(n);
        r.Flags |= kSelected;
        ++FSelectedCount;
        // The count tells the first node apart. Testing the parent alone would not do: a top-level
        // node has kRoot as its parent, which equals kNoNode.
        if (parent == kNoNode && FSelectedCount == 1) {
            parent = Parent(n);
        } else if (Parent(n) != parent) {
            across = true;
        }
    }
    FSelectionParent = FSelectedCount == 0 ? kRoot : across ? kAcrossParents : parent;
    // With nothing selected before or after, there is no change to tell.
    if (FSelectedCount == 0 && before == 0) {
        return;
    }
    if (!Quiet(TNodeStoreObserver::kSelection)) {
        Tell([&](TNodeStoreObserver& o) { o.SelectionChanged(kNoNode); });
    }
}

// The result is in tree order, not in the order the nodes were selected.
std::vector<TNodeId> TNodeStore::SelectedNodes() const {
    std::vector<TNodeId> nodes;
    if (FSelectedCount == 0) {
        return nodes;
    }
    nodes.reserve(FSelectedCount);
    if (FSelectionParent == kAcrossParents) {
        for (TNodeId n = First(); n != kNoNode; n = Next(n)) {
            if (R(n).Flags & kSelected) {
                nodes.push_back(n);
            }
        }
        return nodes;
    }
    for (TNodeId c = FirstChild(FSelectionParent); c != kNoNode; c = NextSibling(c)) {
        if (R(c).Flags & kSelected) {
            nodes.push_back(c);
        }
    }
    return nodes;
}

// First means first in tree order; the search stops at the first hit.
TNodeId TNodeStore::FirstSelected() const {
    if (FSelectedCount == 0) {
        return kNoNode;
    }
    if (FSelectionParent == kAcrossParents) {
        TNodeId n = First();
        while (n != kNoNode && !(R(n).Flags & kSelected)) {
            n = Next(n);
        }
        return n;
    }
    TNodeId c = FirstChild(FSelectionParent);
    while (c != kNoNode && !(R(c).Flags & kSelected)) {
        c = NextSibling(c);
    }
    return c;
}

// --- Focus ---

void TNodeStore::SetFocus(TNodeId node, int column) {
    // kNoNode takes the focus away; the column is still checked and kept.
    if (node != kNoNode) {
        Require(node, false);
    }
    if (column < kColumnNone || column > kColumnValue) {
        throw std::invalid_argument("no such column");
    }
    if (node == FFocused && column == FFocusedColumn) {
        return;
    }
    FFocused = node;
    FFocusedColumn = column;
    if (!Quiet(TNodeStoreObserver::kFocus)) {
        Tell([&](TNodeStoreObserver& o) { o.FocusChanged(node, column); });
    }
}

void TNodeStore::SetFocusedNode(TNodeId node) {
    SetFocus(node, FFocusedColumn);
}

void TNodeStore::SetFocusedColumn(int column) {
    SetFocus(FFocused, column);
}

// --- Update bracket ---

void TNodeStore::BeginUpdate() {
    // Brackets nest: only the outermost one tells the observers and starts with no pending
    // changes.
    if (FUpdateDepth++ == 0) {
        FPendingChanges = 0;
        Tell([](TNodeStoreObserver& o) { o.BeginReset(); });
    }
}

void TNodeStore::EndUpdate() {
    // An end without a beginning is ignored, so the depth cannot wrap below 0.
    if (FUpdateDepth == 0) {
        return;
    }
    if (--FUpdateDepth == 0) {
        // Indices are put right first, since observers may ask for them as soon as they are told.
        FlushIndices();
        // Copied and cleared before the call, so an observer that opens a bracket of its own does
        // not disturb what the others are told.
        const unsigned changes = FPendingChanges;
        FPendingChanges = 0;
        Tell([&](TNodeStoreObserver& o) { o.EndReset(changes); });
    }
}

// --- Sorting ---

void TNodeStore::SortChildren(TNodeId parent, const std::function<int(TNodeId, TNodeId)>& compare,
                              std::vector<TNodeId>& buffer) {
    // The buffer belongs to the caller, so one allocation can serve many parents. The store must
    // be linked and the parent must have a child, as buffer[0] is read below.
    buffer.clear();
    for (TNodeId c = FirstChild(parent); c != kNoNode; c = NextSibling(c)) {
        buffer.push_back(c);
    }
    // A merge sort: stable, and it stays in bounds even if `compare` is not a strict order.
    std::stable_sort(buffer.begin(), buffer.end(),
                     [&](TNodeId a, TNodeId b) { return compare(a, b) < 0; });
    const std::size_t n = buffer.size();
    // Links are rewritten after the sort is done, so a compare that throws leaves this parent's
    // chain whole. If 5, 6, 7 sort to 7, 5, 6, First becomes 7, its Prev 6 and its Next 5; the ids
    // stay with their nodes.
    TBlock& b = BlockOf(parent);
    b.First = buffer[0];
    for (std::size_t i = 0; i < n; ++i) {
        L(buffer[i]) = TLinks{buffer[i ? i - 1 : n - 1], i + 1 < n ? buffer[i + 1] : kNoNode,
                              static_cast<std::uint32_t>(i), parent};
    }
    // The indices have just been written, so a renumbering still due is no longer needed.
    b.Children &= ~kDirty;
}

void TNodeStore::SortTree(const std::function<int(TNodeId, TNodeId)>& compare) {
    FReaders->WaitIdle();
    MakeLinked();
    TUpdateGuard guard(*this);
    Quiet(TNodeStoreObserver::kStructure);
    ++FStructureChangeCount;
    std::vector<TNodeId> buffer;
    // Each parent's children are sorted before the walk descends into them.
    for (TNodeId n = kRoot;;) {
        if (ChildCount(n) > 1) {
            SortChildren(n, compare, buffer);
        }
        // The end is tested after the step, because kRoot and kNoNode are the same 0 and a test at
        // the head of the loop would end the walk before it began.
        n = Next(n);
        if (n == kNoNode) {
            break;
        }
    }
}

// Writes a run of parent, count and children for each parent with more than one child; a single
// child has no order to keep. A root with children 1 and 4, where 1 has children 2 and 3, gives 0,
// 2, 1, 4, 1, 2, 2, 3.
std::vector<TNodeId> TNodeStore::ChildOrder() const {
    std::vector<TNodeId> order;
    for (TNodeId n = kRoot;;) {
        const std::uint32_t count = ChildCount(n);
        if (count > 1) {
            order.push_back(n);
            order.push_back(count);
            for (TNodeId c = FirstChild(n); c != kNoNode; c = NextSibling(c)) {
                order.push_back(c);
            }
        }
        n = Next(n);
        if (n == kNoNode) {
            break;
        }
    }
    return order;
}

// Brings back an order taken by ChildOrder() from the same tree. Parents without a run keep the
// order they have.
void TNodeStore::SetChildOrder(const std::vector<TNodeId>& order) {
    FReaders->WaitIdle();
    // Checked first in full, so that a stale order changes nothing.
    for (std::size_t i = 0; i < order.size();) {
        const TNodeId parent = order[i];
        // The tests stand in this order for a reason: the count is read once it is known to be
        // there, and the children once enough entries are known to follow it.
        if (i + 1 >= order.size() || (parent != kRoot && !IsValid(parent)) ||
            order[i + 1] != ChildCount(parent) || order.size() - i - 2 < order[i + 1]) {
            throw std::invalid_argument("not an order of this tree");
        }
        const std::uint32_t count = order[i + 1];
        for (std::uint32_t k = 0; k < count; ++k) {
            const TNodeId c = order[i + 2 + k];
            if (!IsValid(c) || Parent(c) != parent) {
                throw std::invalid_argument("not an order of this tree");
            }
        }
        i += 2 + count;
    }
    MakeLinked();
    TUpdateGuard guard(*this);
    Quiet(TNodeStoreObserver::kStructure);
    ++FStructureChangeCount;
    for (std::size_t i = 0; i < order.size();) {
        const TNodeId parent = order[i];
        const std::uint32_t count = order[i + 1];
        const TNodeId* children = order.data() + i + 2;
        TBlock& b = BlockOf(parent);
        b.First = children[0];
        for (std::uint32_t k = 0; k < count; ++k) {
            // The same ring as after a sort: the first child's Prev is the last child, and the
            // last one has no Next.
            L(children[k]) = TLinks{children[k ? k - 1 : count - 1],
                                    k + 1 < count ? children[k + 1] : kNoNode, k, parent};
        }
        b.Children &= ~kDirty;
        i += 2 + count;
    }
}

// An estimate for display or limits, not an exact figure: small members such as the observer list
// are left out.
std::size_t TNodeStore::MemoryUsage() const {
    // Records, blocks and links in use (the rest of a mapped page is not resident).
    std::size_t bytes =
        std::size_t{FEnd} * sizeof(TNodeRecord) + std::size_t{FBlockEnd} * sizeof(TBlock) +
        (FLinked ? std::size_t{FEnd} * sizeof(TLinks) : 0) + FTexts.BytesReserved() +
        FNames.BytesReserved() + FDirtyParents.capacity() * sizeof(TNodeId);
    for (const TChildList& list : FChildLists) {
        // Counted by capacity, as a list that is voided or refilled keeps its memory.
        bytes += list.Children.capacity() * sizeof(TNodeId);
    }
    // Each value kept apart is a node of a link and the pair; each bucket a link.
    bytes +=
        FBlockValues.size() * (sizeof(void*) + sizeof(std::pair<const std::uint32_t, TTextRef>)) +
        FBlockValues.bucket_count() * sizeof(void*);
    return bytes;
}
