#pragma once

#include "tree/TNodeData.h"

#include <string>
#include <vector>

class TNodeStore;

// The texts the Copy commands put on the clipboard, UTF-8.
//
// Value: the value as stored, without quotes; a number by its original text when it has one;
//        empty for a node with children (its value cell is empty too).
// Name:  the name as stored (empty for an array element).
// Path / JSONPath: see TNodePath.
// JSON:  the node as a JSON text of its own from the writer (see TJSONSaver::NodeText).
//
// Several nodes give one line each, in the order given, joined by LF. Nothing is cut: a huge
// value is copied whole. Main thread (sibling indices may be renumbered).
class TNodeCopy {
public:
    enum class TKind { Value, Name, Path, JSONPath, JSON };

    static std::string Text(const TNodeStore& store, TNodeId node, TKind kind);
    // Nodes that are not in the store are left out.
    static std::string Text(const TNodeStore& store, const std::vector<TNodeId>& nodes, TKind kind);
};
