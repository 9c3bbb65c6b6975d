#pragma once

#include "tree/TNodeData.h"
#include "tree/TTreeChange.h"

#include <vector>

// A new order of children (a sort): the order of every parent's children before and after.
// Made in two steps: construct before the reordering, reorder, then Finish.
class TOrderChange : public TTreeChange {
public:
    explicit TOrderChange(TNodeStore& store);
    // Takes the order as it is now.
    void Finish();
    // True when no parent's children changed places.
    bool Empty() const { return FBefore == FAfter; }

    bool ChangesStructure() const override { return false; }
    std::size_t Size() const override { return FBefore.size(); }
    std::size_t MemoryUsage() const override;

protected:
    void DoUndo(TNodeStore& store) override;
    void DoRedo(TNodeStore& store) override;

private:
    std::vector<TNodeId> FBefore;
    std::vector<TNodeId> FAfter;
};
