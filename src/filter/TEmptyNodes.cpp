#include "filter/TEmptyNodes.h"

#include "filter/TTreeFilter.h"
#include "tree/TNodeStore.h"

namespace {

// Reports the count and closes the bracket on every way out, as the command requires.
class TEmptyNodesRun {
public:
    TEmptyNodesRun(TNodeStore& store, TVisibleCountStatus* status)
        : FStore(store), FStatus(status) {
        FStore.BeginUpdate();
    }
    ~TEmptyNodesRun() {
        try {
            TTreeFilter::UpdateVisibleCount(FStore, FStatus);
        } catch (...) {
            // A failing status panel must not hide the error that is already on its way.
        }
        FStore.EndUpdate();
    }
    TEmptyNodesRun(const TEmptyNodesRun&) = delete;
    TEmptyNodesRun& operator=(const TEmptyNodesRun&) = delete;

private:
    TNodeStore& FStore;
    TVisibleCountStatus* FStatus;
};

// A node that leaves the view leaves the selection too: commands on the selection must not act
// on rows the user can no longer see.
void SetVisibleKeepingSelection(TNodeStore& store, TNodeId node, bool visible) {
    if (!visible && store.Selected(node)) {
        store.SetSelected(node, false);
    }
    store.SetVisible(node, visible);
}

} // namespace

bool TEmptyNodes::ShowsEmptyValue(const TNodeStore& store, TNodeId node) {
    // For a node without children the Value column shows the stored text, a string's between
    // quotes only when it is not empty: the cell is empty exactly when the stored text is. No
    // cell text is built, so a large tree costs no allocation per node.
    return store.Value(node).empty();
}

void TEmptyNodes::HideEmptyNodes(TNodeStore& store, TVisibleCountStatus* status) {
    TEmptyNodesRun run(store, status);
    for (TNodeId n = store.First(); n != kNoNode; n = store.Next(n)) {
        if (!store.HasChildren(n)) {
            SetVisibleKeepingSelection(store, n, !ShowsEmptyValue(store, n));
        }
    }
}

void TEmptyNodes::UnhideEmptyNodes(TNodeStore& store, TVisibleCountStatus* status) {
    TEmptyNodesRun run(store, status);
    for (TNodeId n = store.First(); n != kNoNode; n = store.Next(n)) {
        if (!store.HasChildren(n)) {
            SetVisibleKeepingSelection(store, n, store.Shown(n) != 0);
        }
    }
}
