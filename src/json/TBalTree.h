#pragma once

#include <cstdint>
#include <string_view>

class TJSONarena;

// A node of the name index. Links are node numbers; 0 is the sentinel.
struct TBalNode {
    std::uint32_t Left;
    std::uint32_t Right;
    std::uint8_t Level;
};

// The name index of an object: a level-balanced (AA) search tree from name to position.
//
// Names are ordered as their UTF-16 code units compare (shorter prefix first); CompareNames
// gives that order on the UTF-8 form. The sentinel is node 0, the shared bottom node whose
// links point to itself and whose level is 0; an empty tree has its root at the sentinel.
// A new node has level 1; every node on an insertion path is skewed, then split, on the way
// back up.
//
// Compact form: the node of key k is node k + 1 (so the key is not stored), and a node does not
// store its name either: it is the name of the member at that key, which the owner hands in as
// `nameOf` (a callable std::string_view(std::int32_t key)). Each key is inserted at most once
// between two Clear calls, and keys must stay in step with the names: TJSONobject rebuilds its
// index when it moves members.
class TBalTree {
public:
    static constexpr std::uint32_t Sentinel = 0;

    TBalTree() noexcept;
    // Nodes of a tree inside a parsed value come from that value's arena.
    explicit TBalTree(bool inArena) noexcept;
    ~TBalTree();
    TBalTree(const TBalTree&) = delete;
    TBalTree& operator=(const TBalTree&) = delete;

    // Adds `name` with `key` (>= 0); false (and nothing changes) when the name is present.
    template <class TNameOf>
    bool Insert(std::string_view name, std::int32_t key, const TNameOf& nameOf) {
        const std::uint32_t node = static_cast<std::uint32_t>(key) + 1;
        if (node >= FCapacity) {
            Reserve(node);
        }
        // Down to the sentinel, noting the link to every node on the way; then skew and split
        // each of those nodes from the bottom up, as the recursive form does on its way back.
        std::uint32_t* path[kMaxHeight];
        int depth = 0;
        std::uint32_t* link = &FRootNode;
        while (*link != Sentinel) {
            const int c = CompareNames(name, nameOf(KeyOf(*link)));
            if (c == 0) {
                return false;
            }
            path[depth++] = link;
            link = c < 0 ? &FNodes[*link].Left : &FNodes[*link].Right;
        }
        FNodes[node] = TBalNode{Sentinel, Sentinel, 1};
        *link = node;
        while (depth > 0) {
            link = path[--depth];
            Skew(*link);
            Split(*link);
        }
        ++FCount;
        return true;
    }
    // The key stored for `name`, or -1.
    template <class TNameOf>
    std::int32_t IndexOf(std::string_view name, const TNameOf& nameOf) const {
        std::uint32_t node = FRootNode;
        while (node != Sentinel) {
            const int c = CompareNames(name, nameOf(KeyOf(node)));
            if (c == 0) {
                return KeyOf(node);
            }
            node = c < 0 ? FNodes[node].Left : FNodes[node].Right;
        }
        return -1;
    }
    // Frees all nodes but the sentinel; the tree is empty again.
    void Clear() noexcept;
    // Makes room for the nodes of keys 0..keys-1 (from `arena` when the tree is in one; nil:
    // the tree's own arena).
    void Reserve(std::uint32_t keys, TJSONarena* arena = nullptr);

    std::uint32_t RootNode() const noexcept { return FRootNode; }
    const TBalNode& Node(std::uint32_t node) const noexcept { return FNodes[node]; }
    static std::int32_t KeyOf(std::uint32_t node) noexcept {
        return static_cast<std::int32_t>(node - 1);
    }
    std::uint32_t NodeCount() const noexcept { return FCount; }

    // <0, 0, >0 as `a` sorts before, with or after `b` by UTF-16 code units.
    static int CompareNames(std::string_view a, std::string_view b) noexcept {
        // Names are short: a plain loop beats a library call.
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i]) {
                return Rank(static_cast<unsigned char>(a[i])) <
                               Rank(static_cast<unsigned char>(b[i]))
                           ? -1
                           : 1;
            }
        }
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }

private:
    // Levels grow at most to log2(count + 1) and a path holds each level at most twice.
    static constexpr int kMaxHeight = 2 * 32 + 2;

    void Skew(std::uint32_t& link) noexcept {
        TBalNode& n = FNodes[link];
        const std::uint32_t left = n.Left;
        if (FNodes[left].Level == n.Level) { // the sentinel's level 0 never matches
            n.Left = FNodes[left].Right;
            FNodes[left].Right = link;
            link = left;
        }
    }
    void Split(std::uint32_t& link) noexcept {
        TBalNode& n = FNodes[link];
        const std::uint32_t right = n.Right;
        if (FNodes[FNodes[right].Right].Level == n.Level) {
            n.Right = FNodes[right].Left;
            FNodes[right].Left = link;
            ++FNodes[right].Level;
            link = right;
        }
    }
    // UTF-8 orders like code points; UTF-16 code units put U+E000..U+FFFF after the
    // supplementary planes (whose surrogates are D800..DFFF). At the first differing byte that
    // moves lead bytes EE..EF after F0 and up; everything else keeps its byte order.
    static int Rank(unsigned char b) noexcept { return b == 0xEE || b == 0xEF ? b + 0x20 : b; }

    TBalNode* FNodes;
    std::uint32_t FCapacity = 1; // nodes in the pool, the sentinel included
    std::uint32_t FRootNode = Sentinel;
    std::uint32_t FCount = 0; // nodes in the tree
    bool FInArena = false;
};
