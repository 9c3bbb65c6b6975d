#pragma once

#include "tree/TNodeData.h"

// The object a value cell of the details grid carries: the child whose name heads the column
// and whose value the cell shows.
class TCellData {
public:
    TCellData() = default;
    explicit TCellData(TNodeId node) : Node(node) {}

    // A reference into the tree, not owned.
    TNodeId Node = kNoNode;
    // Set while the cell is painted: true when Node has children. A click only drills down
    // through a cell that was painted as a button.
    bool Navigable = false;
};
