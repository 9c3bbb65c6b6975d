#pragma once

#include "filter/TFieldMap.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TNodeStore;

// One entry of the visible-fields list: a field key and its check box.
struct TFieldEntry {
    std::string Key;
    bool Checked = true;
};

// The visible-fields choice of the preferences: filling the list from the field map, finding
// entries, and applying the checks to the map and the tree.
class TFieldChoice {
public:
    // Every key of the map in map order, checked as its flag says.
    static std::vector<TFieldEntry> Entries(const TFieldMap* map);

    // The search text as entries are compared with it: the letters a-z made upper case.
    static std::string SearchKey(std::string_view text);
    // Whether an entry's key contains `searchKey` (from SearchKey), comparing a-z without
    // regard to case and every other byte as it is. An empty search key matches nothing.
    static bool Matches(std::string_view key, std::string_view searchKey);

    // Apply, first step: each entry whose key is in the map sets the key's flag; entries that
    // are no longer keys are skipped.
    static void StoreChecks(const std::vector<TFieldEntry>& entries, TFieldMap& map);
    // Apply, second step: inside one update bracket, every node without children whose key is
    // in the map gets Shown and its visibility from the key's flag; nodes with children are
    // left alone. Gives the number of nodes that changed. One pass; each distinct level and
    // name is looked up in the map once.
    static std::size_t ApplyToTree(TNodeStore& store, const TFieldMap& map);
};
