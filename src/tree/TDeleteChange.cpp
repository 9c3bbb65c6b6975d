/*
 * Takes a list of subtrees out of the store on construction, then links them back on undo and
 * detaches them again on redo, through the places noted in FEntries.
 */
#include "tree/TDeleteChange.h"

TDeleteChange::TDeleteChange(TNodeStore& store, const std::vector<TNodeId>& nodes)
    : TTreeChange(store) {
    FEntries.reserve(nodes.size());
    for (const TNodeId node : nodes) {
        FEntries.push_back({node, {}});
    }
    const std::uint32_t before = store.Count();
    if (nodes.size() > kBulk) {
        TNodeStore::TUpdateGuard update(store);
        DoRedo(store);
    } else {
        DoRedo(store);
    }
    FNodes = before - store.Count();
}

TDeleteChange::~TDeleteChange() {
    // After an undo the nodes are in the tree again and belong to the store, so nothing is freed
    // then.
    if (Done() && Live()) {
        for (const TEntry& entry : FEntries) {
            Store().ReleaseNode(entry.Node);
        }
    }
}

std::size_t TDeleteChange::MemoryUsage() const {
    return sizeof(*this) + FEntries.capacity() * sizeof(TEntry);
}

void TDeleteChange::DoUndo(TNodeStore& store) {
    // Back in the reverse order, so that each place's sibling is in the tree again.
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
        store.AttachNode(it->Node, it->Place);
    }
}

void TDeleteChange::DoRedo(TNodeStore& store) {
    for (TEntry& entry : FEntries) {
        // Read just before each detach, so a place reflects the entries already taken out: with
        // siblings A and B deleted in that order, B's place is noted without A.
        entry.Place = store.PlaceOf(entry.Node);
        store.DetachNode(entry.Node);
    }
}
