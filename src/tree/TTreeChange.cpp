/*
 * Lets Undo and Redo alternate: FDone and the clear count taken at construction gate each call,
 * and the virtual DoUndo or DoRedo does the work.
 */
#include "tree/TTreeChange.h"

#include "tree/TNodeStore.h"

TTreeChange::TTreeChange(TNodeStore& store) : FStore(store), FClearCount(store.ClearCount()) {}

TTreeChange::~TTreeChange() = default;

bool TTreeChange::Live() const {
    return FStore.ClearCount() == FClearCount;
}

void TTreeChange::Undo() {
    if (!FDone || !Live()) {
        return;
    }
    if (Size() > kBulk) {
        TNodeStore::TUpdateGuard update(FStore);
        DoUndo(FStore);
    } else {
        DoUndo(FStore);
    }
    // Flipped only after DoUndo returns, so an exception leaves the change marked done.
    FDone = false;
}

void TTreeChange::Redo() {
    if (FDone || !Live()) {
        return;
    }
    if (Size() > kBulk) {
        TNodeStore::TUpdateGuard update(FStore);
        DoRedo(FStore);
    } else {
        DoRedo(FStore);
    }
    FDone = true;
}
