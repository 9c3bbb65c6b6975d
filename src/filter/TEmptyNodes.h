#pragma once

#include "tree/TNodeData.h"

class TNodeStore;
class TVisibleCountStatus;

// The Hide Empty Nodes and Unhide Empty Nodes commands. Both visit every node, hidden ones too,
// inside one update bracket, touch only nodes without children, and report the visible count
// at the end, also when a step fails. A node either command hides is no longer selected.
// `status` may be null.
class TEmptyNodes {
public:
    // A node without children becomes visible when the tree's Value column shows a text for it
    // and hidden when that text is empty. Neither its record nor Shown change, so clearing the
    // filter brings such nodes back.
    static void HideEmptyNodes(TNodeStore& store, TVisibleCountStatus* status);
    // A node without children gets the visibility its record's Shown flag says.
    static void UnhideEmptyNodes(TNodeStore& store, TVisibleCountStatus* status);
    // Whether the Value column shows nothing for a node without children.
    static bool ShowsEmptyValue(const TNodeStore& store, TNodeId node);
};
