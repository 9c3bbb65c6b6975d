/*
 * Saves the whole child order on both sides of a reordering, and undo or redo sets one of them
 * back whole.
 */
#include "tree/TOrderChange.h"

#include "tree/TNodeStore.h"

TOrderChange::TOrderChange(TNodeStore& store) : TTreeChange(store), FBefore(store.ChildOrder()) {}

void TOrderChange::Finish() {
    FAfter = Store().ChildOrder();
    // MemoryUsage counts capacity, so spare room would be charged.
    FBefore.shrink_to_fit();
}

std::size_t TOrderChange::MemoryUsage() const {
    return sizeof(*this) + (FBefore.capacity() + FAfter.capacity()) * sizeof(TNodeId);
}

void TOrderChange::DoUndo(TNodeStore& store) {
    store.SetChildOrder(FBefore);
}

void TOrderChange::DoRedo(TNodeStore& store) {
    store.SetChildOrder(FAfter);
}
