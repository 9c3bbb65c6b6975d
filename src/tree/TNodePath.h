#pragma once

#include "tree/TNodeData.h"

#include <functional>
#include <string>
#include <string_view>

class TNodeStore;

// Where a node sits in the document, written the way jq and JSONPath users paste it.
//
// The document's root object has no node, so a path starts at it: a top-level member "a" is
// `.a` (jq) and `$.a` (JSONPath). A node whose parent is an object, or the top level, is a
// member and is named; any other node is an element of its parent and is given by its sibling
// index (the writer puts the children of every parent that is not an object in an array).
//
// jq:       `.items[0]."odd name"`: a name that is an identifier and no jq keyword stands bare,
//           anything else as a quoted jq string (JSON escapes, so `\(` never appears).
// JSONPath: `$.items[0]['odd name']`: an ASCII identifier after a dot, anything else in a
//           bracket as a single-quoted string with the escapes RFC 9535 allows.
//
// Sibling indices may be renumbered when asked for, so these run on the store's own thread.
class TNodePath {
public:
    // Empty for a node that is not in the store.
    static std::string JqPath(const TNodeStore& store, TNodeId node);
    static std::string JSONPath(const TNodeStore& store, TNodeId node);

    // One step of a path, appended to `path`.
    static void AppendJqName(std::string& path, std::string_view name);
    static void AppendJSONPathName(std::string& path, std::string_view name);
    static void AppendIndex(std::string& path, std::uint32_t index);

    // Calls `visit(node, jqPath)` for every node in tree order, hidden and collapsed ones
    // included, building each path from its parent's, so the walk costs what the paths' bytes
    // cost. The text handed over is valid during the call only.
    static void ForEachJqPath(const TNodeStore& store,
                              const std::function<void(TNodeId, std::string_view)>& visit);

    // True when the node is a member of an object (or of the top level) rather than an element.
    static bool IsMember(const TNodeStore& store, TNodeId node);
};
