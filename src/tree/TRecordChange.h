#pragma once

#include "tree/TNodeStore.h"
#include "tree/TTreeChange.h"

#include <vector>

// Changes of node records (an edit, a conversion): each node's record before and after, as the
// store keeps it (names, value texts with their original numbers, type, shown), so undoing
// brings back exactly what was there. Made in two steps: construct over the nodes about to
// change, change them, then Finish.
class TRecordChange : public TTreeChange {
public:
    TRecordChange(TNodeStore& store, const std::vector<TNodeId>& nodes);
    // Takes the records as they are now; nodes that did not change are dropped.
    void Finish();
    // True when no record changed.
    bool Empty() const { return FEntries.empty(); }

    bool ChangesStructure() const override { return false; }
    std::size_t Size() const override { return FEntries.size(); }
    std::size_t MemoryUsage() const override;

protected:
    void DoUndo(TNodeStore& store) override;
    void DoRedo(TNodeStore& store) override;

private:
    struct TEntry {
        TNodeId Node;
        TNodeStore::TRecordState Before;
        TNodeStore::TRecordState After;
    };
    std::vector<TEntry> FEntries;
};
