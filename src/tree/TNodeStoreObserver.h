#pragma once

#include "tree/TNodeData.h"

#include <cstdint>

// Follows a TNodeStore for a view. Outside an update bracket every change is told as it happens,
// through the fine-grained callbacks; inside a bracket nothing is told until the outermost
// bracket closes, and then EndReset says which kinds of change happened (possibly none).
// Callbacks run on the thread that made the change; a store that a worker fills is inside a
// bracket, so it calls nothing on the worker.
class TNodeStoreObserver {
public:
    // Kinds of change, as bits of EndReset's argument.
    enum : unsigned {
        kStructure = 1u << 0,  // nodes inserted, removed, reordered or cleared
        kData = 1u << 1,       // a record changed (name, value, type, shown)
        kVisibility = 1u << 2, // a node's own visibility changed
        kExpansion = 1u << 3,  // a node's expansion changed
        kSelection = 1u << 4,  // the selection changed
        kFocus = 1u << 5,      // the focused node or column changed
    };

    virtual ~TNodeStoreObserver() = default;

    // Before and after a node is linked in at `index` among `parent`'s children.
    virtual void NodeAboutToBeInserted(TNodeId /*parent*/, std::uint32_t /*index*/) {}
    virtual void NodeInserted(TNodeId /*parent*/, std::uint32_t /*index*/, TNodeId /*node*/) {}
    // Before `node` (still intact, with its descendants) and after it is gone.
    virtual void NodeAboutToBeRemoved(TNodeId /*parent*/, std::uint32_t /*index*/,
                                      TNodeId /*node*/) {}
    virtual void NodeRemoved(TNodeId /*parent*/, std::uint32_t /*index*/) {}
    // Before a field of the node's record changes (name, value, type, original number; not
    // Shown), for a reader on another thread that must be stopped first; and after it changed.
    virtual void DataAboutToChange(TNodeId /*node*/) {}
    // A field of the node's record changed.
    virtual void DataChanged(TNodeId /*node*/) {}
    virtual void VisibilityChanged(TNodeId /*node*/) {}
    virtual void ExpansionChanged(TNodeId /*node*/) {}
    // `node` is the one node whose state changed, or kNoNode when several changed at once.
    virtual void SelectionChanged(TNodeId /*node*/) {}
    virtual void FocusChanged(TNodeId /*node*/, int /*column*/) {}
    // The outermost update bracket opened / closed. Between the two the view must not trust
    // anything it remembers of the store.
    virtual void BeginReset() {}
    virtual void EndReset(unsigned /*changes*/) {}
};
