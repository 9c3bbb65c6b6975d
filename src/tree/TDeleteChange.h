#pragma once

#include "tree/TNodeStore.h"
#include "tree/TTreeChange.h"

#include <vector>

// Nodes that were deleted, each with its subtree. The nodes are only taken out of the tree and
// kept whole (records, visibility, expansion), so undoing re-links them where they were, in
// their order, at a cost that does not depend on the size of their subtrees' texts. A change
// destroyed while done frees them.
class TDeleteChange : public TTreeChange {
public:
    // Deletes `nodes` (none of them below another) from `store`, in the given order.
    TDeleteChange(TNodeStore& store, const std::vector<TNodeId>& nodes);
    ~TDeleteChange() override;

    bool ChangesStructure() const override { return true; }
    std::size_t Size() const override { return FNodes; }
    std::size_t MemoryUsage() const override;

protected:
    void DoUndo(TNodeStore& store) override;
    void DoRedo(TNodeStore& store) override;

private:
    struct TEntry {
        TNodeId Node;
        TNodeStore::TPlace Place;
    };
    std::vector<TEntry> FEntries;
    std::size_t FNodes = 0; // the deleted nodes with their descendants
};
