#pragma once

#include "tree/TNodeStore.h"
#include "tree/TTreeChange.h"

// A node that was added (Add Parent, Add Child). Undoing takes it out and keeps it; redoing
// puts the same node back where it was. A change destroyed while undone frees the node.
class TInsertChange : public TTreeChange {
public:
    // `node` was just added to `store`.
    TInsertChange(TNodeStore& store, TNodeId node);
    ~TInsertChange() override;

    TNodeId Node() const { return FNode; }

    bool ChangesStructure() const override { return true; }
    std::size_t Size() const override { return 1; }
    std::size_t MemoryUsage() const override { return sizeof(*this); }

protected:
    void DoUndo(TNodeStore& store) override;
    void DoRedo(TNodeStore& store) override;

private:
    TNodeId FNode;
    TNodeStore::TPlace FPlace;
};
