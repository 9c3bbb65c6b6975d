/*
 * Turns a filter text into conditions per level and shows or hides containers accordingly. The
 * text is upper-cased and cut into tokens, the tokens fill a map from level to conditions, and one
 * pass compares the leaves with that map. The pass starts from a tree whose containers are all
 * hidden: a match shows a branch together with its ancestors, and on the way back up a level whose
 * conditions found nothing hides the branch again. So the hiding must come first, and children
 * must be settled before their parents.
 */
#include "filter/TTreeFilter.h"

#include "filter/TAsciiCase.h"
#include "filter/TConditionMap.h"
#include "filter/TFilterTokenizer.h"
#include "filter/TVisibleCountStatus.h"
#include "tree/TNodeStore.h"

#include <cstdint>
#include <limits>

namespace {

// One step of the pass: a container whose children are being visited.
struct TFrame {
    TNodeId Node;
    TNodeId NextChild;
    int ChildLevel;
    // Borrowed from the map, which must stay unchanged during the pass; null means the leaves at
    // this level are not compared.
    const TConditionMap::TConditions* Conditions;
    std::uint32_t Matches;
};

} // namespace

// Upper-casing before the split lets conditions be compared with names and values that are
// upper-cased the same way. A text without any condition, such as "abc", leaves all containers
// hidden. The count is taken after the update bracket has closed.
void TTreeFilter::FilterTree(TNodeStore& store, std::string_view filterText,
                             TVisibleCountStatus* status) {
    if (filterText.empty()) {
        ClearFilter(store, status);
        return;
    }
    {
        TNodeStore::TUpdateGuard update(store);
        HideAll(store);
        std::string upper(filterText);
        TAsciiCase::UpperInPlace(upper);
        const std::vector<std::string> tokens = TFilterTokenizer::Tokenize(upper);
        TConditionMap map;
        if (FillLevels(tokens, map)) {
            FilterNodeEx(store, TNodeStore::kRoot, map);
        }
    }
    UpdateVisibleCount(store, status);
}

// A sign is accepted but the result must not be negative: "+2" gives 2, "-0" gives 0, "-1" is
// refused, and so are an empty text and a lone sign. `level` is written only on success.
bool TTreeFilter::ReadLevel(std::string_view text, int& level) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
        // Testing after each digit keeps `value` small enough that the next multiplication by 10
        // cannot overflow 64 bits.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return false; // does not fit 32 bits either way
        }
    }
    if (negative) {
        value = -value;
    }
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    level = static_cast<int>(value);
    return true;
}

bool TTreeFilter::FillLevels(const std::vector<std::string>& tokens, TConditionMap& map) {
    bool stored = false;
    for (const std::string& token : tokens) {
        const std::size_t eq = token.find('=');
        if (eq == std::string::npos || eq == 0) {
            continue;
        }
        // The dot is sought only before the "=": "2.NAME=1.5" gives level 2 and the condition
        // "NAME=1.5", while "NAME=1.5" alone is skipped.
        const std::size_t dot = std::string_view(token).substr(0, eq).find('.');
        if (dot == std::string::npos) {
            continue;
        }
        int level = 0;
        if (!ReadLevel(std::string_view(token).substr(0, dot), level)) {
            continue;
        }
        map.Add(level, token.substr(dot + 1));
        stored = true;
    }
    return stored;
}

// A frame is settled once its children are used up, so the containers below it have already been
// decided. With conditions at levels 1 and 2, a match at level 2 shows its container and the
// ancestors; an ancestor whose children are at level 1 and do not match there is then hidden again
// with all containers below it. Both levels must therefore match along one branch.
void TTreeFilter::FilterNodeEx(TNodeStore& store, TNodeId node, const TConditionMap& map) {
    const std::size_t levelCount = map.Count();
    const int maxLevel = map.GetMaxLevel();
    const int minLevel = map.GetMinLevel();
    // Reused for every scalar, so matching allocates only when a longer text turns up.
    std::string upperName;
    std::string upperValue;

    auto frameFor = [&](TNodeId n) {
        const int childLevel = store.Level(n) + 1;
        return TFrame{n, store.FirstChild(n), childLevel, map.Find(childLevel), 0};
    };

    std::vector<TFrame> stack;
    stack.push_back(frameFor(node));
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.NextChild != kNoNode) {
            const TNodeId child = top.NextChild;
            // Advanced before a child's frame is pushed, because the push may move the stack; the
            // walk resumes at the sibling when that frame is done.
            top.NextChild = store.NextSibling(child);
            if (store.HasChildren(child)) {
                stack.push_back(frameFor(child)); // `top` is not used after this
                continue;
            }
            if (top.Conditions != nullptr) {
                TAsciiCase::UpperInto(store.Name(child), upperName);
                TAsciiCase::UpperInto(store.Value(child), upperValue);
                for (const TFilterCondition& condition : *top.Conditions) {
                    if (condition.Matches(upperName, upperValue)) {
                        ++top.Matches;
                        // One condition is enough, and a leaf counts once however many it meets.
                        break;
                    }
                }
            }
            continue;
        }

        const TFrame done = top;
        stack.pop_back();
        const int level = done.ChildLevel;
        // With several levels, a match above the deepest one shows nothing by itself; it only
        // spares what deeper matches have shown from the hiding below.
        if (done.Matches > 0) {
            if (levelCount == 1 || level == maxLevel) {
                SetNodeFullyVisible(store, done.Node);
            }
        } else if (done.Node != TNodeStore::kRoot && store.IsVisible(done.Node)) {
            // A container still visible here was shown by a deeper match, since the pass began
            // with all of them hidden.
            if (map.LevelExists(level)) {
                SetNodeFullyInvisible(store, done.Node);
            } else if (levelCount >= 2 && minLevel >= 0 && level < minLevel) {
                // Above the shallowest condition level, a container goes when it has containers
                // below but none two levels down is visible. One whose children are all leaves is
                // left as it is.
                bool visibleGrandchild = false;
                if (HasNextLevel(store, done.Node, visibleGrandchild) && !visibleGrandchild) {
                    store.SetVisible(done.Node, false);
                }
            }
        }
    }
}

// Leaves keep their own flag, so showing a container again brings them back as they were.
void TTreeFilter::HideAll(TNodeStore& store) {
    for (TNodeId n = store.First(); n != kNoNode; n = store.Next(n)) {
        if (store.HasChildren(n)) {
            store.SetVisible(n, false);
        }
    }
}

// Ancestors are shown too, because a node below a hidden one is not on view. For the root the
// climbing loop does not run at all.
void TTreeFilter::SetNodeFullyVisible(TNodeStore& store, TNodeId node) {
    for (TNodeId n = node; n != TNodeStore::kRoot; n = store.Parent(n)) {
        store.SetVisible(n, true);
    }
    RecursiveVisible(store, node);
}

void TTreeFilter::SetNodeFullyInvisible(TNodeStore& store, TNodeId node) {
    RecursiveInvisible(store, node);
}

void TTreeFilter::RecursiveVisible(TNodeStore& store, TNodeId node) {
    if (node != TNodeStore::kRoot && store.HasChildren(node)) {
        store.SetVisible(node, true);
    }
    for (TNodeId n = store.FirstChild(node); n != kNoNode; n = store.Next(n, node)) {
        if (store.HasChildren(n)) {
            store.SetVisible(n, true);
        }
    }
}

void TTreeFilter::RecursiveInvisible(TNodeStore& store, TNodeId node) {
    if (node != TNodeStore::kRoot && store.HasChildren(node)) {
        store.SetVisible(node, false);
    }
    for (TNodeId n = store.FirstChild(node); n != kNoNode; n = store.Next(n, node)) {
        if (store.HasChildren(n)) {
            store.SetVisible(n, false);
        }
    }
}

// The two results differ: true with `visibleGrandchild` false means there are containers among the
// children, but no container below those shows.
bool TTreeFilter::HasNextLevel(const TNodeStore& store, TNodeId node, bool& visibleGrandchild) {
    visibleGrandchild = false;
    bool result = false;
    for (TNodeId child = store.LastChild(node); child != kNoNode;
         child = store.PrevSibling(child)) {
        if (!store.HasChildren(child)) {
            continue;
        }
        result = true;
        for (TNodeId g = store.FirstChild(child); g != kNoNode; g = store.NextSibling(g)) {
            if (store.HasChildren(g) && store.IsVisible(g)) {
                visibleGrandchild = true;
                return true;
            }
        }
    }
    return result;
}

void TTreeFilter::ClearFilter(TNodeStore& store, TVisibleCountStatus* status) {
    {
        TNodeStore::TUpdateGuard update(store);
        for (TNodeId n = store.First(); n != kNoNode; n = store.Next(n)) {
            // Leaves are set here too, unlike in HideAll.
            store.SetVisible(n, store.Shown(n) != 0);
        }
    }
    UpdateVisibleCount(store, status);
}

void TTreeFilter::UpdateVisibleCount(const TNodeStore& store, TVisibleCountStatus* status) {
    if (status != nullptr) {
        status->ShowVisibleCount(store.CountOnView());
    }
}
