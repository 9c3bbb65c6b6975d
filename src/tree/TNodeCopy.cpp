/*
 * Produces the clipboard text for one node or a list of them. The list form calls the single-node
 * form for each node and joins the results, while paths and JSON are left to the path builder and
 * the writer.
 */
#include "tree/TNodeCopy.h"

#include "tree/TJSONSaver.h"
#include "tree/TNodePath.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

std::string TNodeCopy::Text(const TNodeStore& store, TNodeId node, TKind kind) {
    if (!store.IsValid(node)) {
        return {};
    }
    switch (kind) {
    case TKind::Value:
        if (store.HasChildren(node)) {
            return {};
        }
        if (store.NodeType(node) == TTreeDisplay::jsNumber && store.HasOriginalNumber(node)) {
            return std::string(store.OriginalNumber(node));
        }
        return std::string(store.Value(node));
    case TKind::Name:
        return std::string(store.Name(node));
    case TKind::Path:
        return TNodePath::JqPath(store, node);
    case TKind::JSONPath:
        return TNodePath::JSONPath(store, node);
    case TKind::JSON:
        return TJSONSaver::NodeText(store, node);
    }
    return {};
}

std::string TNodeCopy::Text(const TNodeStore& store, const std::vector<TNodeId>& nodes,
                            TKind kind) {
    std::string text;
    bool first = true;
    for (const TNodeId node : nodes) {
        // Skipped before the separator is added, so a node not in the store leaves no blank line.
        if (!store.IsValid(node)) {
            continue;
        }
        // A flag is used because the text may still be empty after the first node: an empty value
        // followed by "a" gives LF and "a".
        if (!first) {
            text += '\n';
        }
        first = false;
        text += Text(store, node, kind);
    }
    return text;
}
