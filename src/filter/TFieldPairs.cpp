#include "filter/TFieldPairs.h"

#include "tree/TNodeStore.h"

#include <cstdint>
#include <unordered_set>

namespace {

// A scalar's pair as the store hands it out. The store interns names, so equal names usually
// share their text and the pair is recognised by where the text lies; pairs that do not share
// are told apart later, when the map merges equal keys.
struct TSeenPair {
    const char* Data;
    std::size_t Length;
    int Level;
    bool operator==(const TSeenPair&) const = default;
};

struct TSeenPairHash {
    std::size_t operator()(const TSeenPair& p) const {
        std::size_t h = std::hash<const void*>{}(p.Data);
        h ^= std::hash<std::size_t>{}(p.Length) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<int>{}(p.Level) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

} // namespace

TFieldPairs TFieldPairs::Collect(const TNodeStore& store) {
    TFieldPairs pairs;
    pairs.FHasNodes = store.First() != kNoNode;
    std::unordered_set<TSeenPair, TSeenPairHash> seen;
    // The last pair seen, checked first: neighbouring scalars very often repeat it.
    TSeenPair last{nullptr, 0, -1};
    int level = 0;
    for (TNodeId n = store.First(); n != kNoNode; n = store.NextWithLevel(n, level)) {
        if (store.HasChildren(n)) {
            continue;
        }
        const std::string_view name = store.Name(n);
        const TSeenPair pair{name.data(), name.size(), level};
        if (pair == last) {
            continue;
        }
        last = pair;
        if (!seen.insert(pair).second) {
            continue;
        }
        pairs.FPairs.push_back({pair.Level, pairs.FText.size(), name.size()});
        pairs.FText.append(name);
    }
    return pairs;
}
