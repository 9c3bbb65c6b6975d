/*
 * Fills a check list from the field map, searches it, and carries the checks back into the map and
 * on to the tree. StoreChecks has to run before ApplyToTree, which takes its flags from the map
 * and not from the entries. ApplyToTree saves map lookups in two steps: it first tries the flag of
 * the previous pair of level and name, then a table of the pairs met so far.
 */
#include "prefs/TFieldChoice.h"

#include "filter/TAsciiCase.h"
#include "filter/TFieldList.h"
#include "tree/TNodeStore.h"

#include <unordered_map>

namespace {

// A scalar's level and name as the store hands them out. The store interns names, so most
// scalars of one field share their name's text and are recognised by where it lies; the key
// is formed and looked up once per such pair.
struct TPairKey {
    // Compared by address, not by text. Equal names stored in two places only cost a second
    // lookup, but a key is of use only while the store leaves its names where they are.
    const char* Data;
    std::size_t Length;
    int Level;
    bool operator==(const TPairKey&) const = default;
};

struct TPairKeyHash {
    std::size_t operator()(const TPairKey& p) const {
        std::size_t h = std::hash<const void*>{}(p.Data);
        h ^= p.Length + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::size_t>(p.Level) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

// -1: the key is not in the map; 0 or 1: its flag.
int FlagOf(const TFieldMap& map, int level, std::string_view name) {
    const auto it = map.find(TFieldList::FieldKey(level, name));
    return it == map.end() ? -1 : (it->second ? 1 : 0);
}

} // namespace

std::vector<TFieldEntry> TFieldChoice::Entries(const TFieldMap* map) {
    std::vector<TFieldEntry> entries;
    if (!map) {
        return entries;
    }
    entries.reserve(map->size());
    for (const auto& [key, visible] : *map) {
        entries.push_back({key, visible});
    }
    return entries;
}

std::string TFieldChoice::SearchKey(std::string_view text) {
    return TAsciiCase::Upper(text);
}

bool TFieldChoice::Matches(std::string_view key, std::string_view searchKey) {
    if (searchKey.empty() || key.size() < searchKey.size()) {
        return false;
    }
    const std::size_t last = key.size() - searchKey.size();
    for (std::size_t start = 0; start <= last; ++start) {
        std::size_t i = 0;
        // Only the key's side is made upper case here, so `searchKey` must be already: ICE is
        // found in Price at start 2, while ice is not found.
        while (i < searchKey.size() && TAsciiCase::Upper(key[start + i]) == searchKey[i]) {
            ++i;
        }
        if (i == searchKey.size()) {
            return true;
        }
    }
    return false;
}

void TFieldChoice::StoreChecks(const std::vector<TFieldEntry>& entries, TFieldMap& map) {
    for (const TFieldEntry& entry : entries) {
        const auto it = map.find(entry.Key);
        if (it != map.end()) {
            it->second = entry.Checked;
        }
    }
}

std::size_t TFieldChoice::ApplyToTree(TNodeStore& store, const TFieldMap& map) {
    std::unordered_map<TPairKey, int, TPairKeyHash> flags;
    // Level -1 differs from the 0 the walk starts with, so even an empty name with a null pointer
    // cannot match at the first node.
    TPairKey last{nullptr, 0, -1};
    int lastFlag = -1;
    std::size_t changed = 0;
    TNodeStore::TUpdateGuard update(store);
    int level = 0;
    for (TNodeId n = store.First(); n != kNoNode; n = store.NextWithLevel(n, level)) {
        if (store.HasChildren(n)) {
            continue;
        }
        const std::string_view name = store.Name(n);
        const TPairKey pair{name.data(), name.size(), level};
        if (!(pair == last)) {
            const auto [it, added] = flags.try_emplace(pair, 0);
            if (added) {
                // A missing key is kept as -1 too, so its pair is not looked up in the map again.
                it->second = FlagOf(map, pair.Level, name);
            }
            last = pair;
            lastFlag = it->second;
        }
        if (lastFlag < 0) {
            continue;
        }
        const bool visible = lastFlag == 1;
        // Either value being off is enough to write both; a node that is already right is neither
        // written nor counted.
        if (store.Shown(n) != lastFlag || store.IsVisible(n) != visible) {
            store.SetShown(n, static_cast<std::uint8_t>(lastFlag));
            store.SetVisible(n, visible);
            ++changed;
        }
    }
    return changed;
}
