/*
 * Holds a before and an after state per node; undo writes the first back, redo the second, and
 * until Finish both are the same.
 */
#include "tree/TRecordChange.h"

#include <algorithm>

TRecordChange::TRecordChange(TNodeStore& store, const std::vector<TNodeId>& nodes)
    : TTreeChange(store) {
    FEntries.reserve(nodes.size());
    for (const TNodeId node : nodes) {
        const TNodeStore::TRecordState state = store.RecordState(node);
        FEntries.push_back({node, state, state});
    }
}

void TRecordChange::Finish() {
    for (TEntry& entry : FEntries) {
        entry.After = Store().RecordState(entry.Node);
    }
    // Needs the After states taken above, or every entry would compare equal and go; of three
    // nodes with one changed, one entry stays.
    FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(),
                                  [](const TEntry& e) { return e.Before == e.After; }),
                   FEntries.end());
    FEntries.shrink_to_fit();
}

std::size_t TRecordChange::MemoryUsage() const {
    return sizeof(*this) + FEntries.capacity() * sizeof(TEntry);
}

void TRecordChange::DoUndo(TNodeStore& store) {
    // Runs through the entries in the reverse of DoRedo's order.
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
        store.SetRecordState(it->Node, it->Before);
    }
}

void TRecordChange::DoRedo(TNodeStore& store) {
    for (const TEntry& entry : FEntries) {
        store.SetRecordState(entry.Node, entry.After);
    }
}
