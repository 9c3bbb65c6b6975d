/*
 * Detaches the added node on undo and links the same one back on redo.
 */
#include "tree/TInsertChange.h"

TInsertChange::TInsertChange(TNodeStore& store, TNodeId node)
    : TTreeChange(store), FNode(node), FPlace(store.PlaceOf(node)) {}

TInsertChange::~TInsertChange() {
    if (!Done() && Live()) {
        Store().ReleaseNode(FNode);
    }
}

void TInsertChange::DoUndo(TNodeStore& store) {
    // Must be read while the node is still linked.
    FPlace = store.PlaceOf(FNode);
    store.DetachNode(FNode);
}

void TInsertChange::DoRedo(TNodeStore& store) {
    store.AttachNode(FNode, FPlace);
}
