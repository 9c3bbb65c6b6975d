#pragma once

#include "tree/TNodeData.h"

#include <string>
#include <string_view>
#include <vector>

class TConditionMap;
class TNodeStore;
class TVisibleCountStatus;

// Filtering the tree by conditions LEVEL.FIELD=VALUE. Only the visibility of nodes that have
// children (containers) changes; scalars, records and expansion are never touched. Everything
// runs on the thread that owns the store. `status` may be null.
class TTreeFilter {
public:
    // Applies `filterText` to the tree: hides every container, then shows the ones that meet the
    // conditions, all inside one update bracket, and reports the visible count. An empty text
    // clears the filter instead (ClearFilter).
    static void FilterTree(TNodeStore& store, std::string_view filterText,
                           TVisibleCountStatus* status);

    // Stores the condition of every token that forms one in `map`. A token forms a condition
    // when it has an "=" with something before it, that part has a ".", and the text before
    // the first "." is a level: an optional sign and decimal digits (leading zeros allowed)
    // whose value fits 32 bits and is 0 or more. The condition is the text after that ".".
    // True when at least one condition was stored.
    static bool FillLevels(const std::vector<std::string>& tokens, TConditionMap& map);

    // Reads a level text by the rule above; false when it is not one.
    static bool ReadLevel(std::string_view text, int& level);

    // The pass over the children of `node` (TNodeStore::kRoot for the whole tree), deepest
    // first. Iterative, so a deep document needs no deep stack.
    static void FilterNodeEx(TNodeStore& store, TNodeId node, const TConditionMap& map);

    // Makes every node that has children invisible, in every branch.
    static void HideAll(TNodeStore& store);

    // `node` and its ancestors (not the root) become visible, then every container in
    // `node`'s subtree, `node` included. For the root: every container of the tree.
    static void SetNodeFullyVisible(TNodeStore& store, TNodeId node);
    // `node` and every container below it become invisible.
    static void SetNodeFullyInvisible(TNodeStore& store, TNodeId node);

    // True when a child of `node` has children. `visibleGrandchild` is set when some child of a
    // child of `node` has children and is visible.
    static bool HasNextLevel(const TNodeStore& store, TNodeId node, bool& visibleGrandchild);

    // Gives every node the visibility its record's Shown flag says, inside one update bracket,
    // then reports the visible count.
    static void ClearFilter(TNodeStore& store, TVisibleCountStatus* status);

    // Reports the number of nodes on view.
    static void UpdateVisibleCount(const TNodeStore& store, TVisibleCountStatus* status);

private:
    static void RecursiveVisible(TNodeStore& store, TNodeId node);
    static void RecursiveInvisible(TNodeStore& store, TNodeId node);
};
