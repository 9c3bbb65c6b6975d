#pragma once

#include <cstdint>
#include <string_view>

class TJSONarena;

// A node of the name index. Links are node numbers in the tree's pool; 0 is the sentinel.
struct TBalNode {
    std::uint32_t Left;
    std::uint32_t Right;
    std::int32_t Key; // the member's position in its object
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
// A node does not store its name: the name of a node is the name of the member at its Key,
// which the owner hands in as `nameOf` (a callable std::string_view(std::int32_t key)).
// The keys must therefore stay in step with the names; TJSONobject rebuilds its index when it
// moves members.
class TBalTree {
public:
    static constexpr std::uint32_t Sentinel = 0;

    TBalTree() noexcept;
    explicit TBalTree(TJSONarena* arena) noexcept; // nodes come from `arena` (nil: the heap)
    ~TBalTree();
    TBalTree(const TBalTree&) = delete;
    TBalTree& operator=(const TBalTree&) = delete;

    // Adds `name` with `key`; false (and nothing changes) when the name is already present.
    template <class TNameOf>
    bool Insert(std::string_view name, std::int32_t key, const TNameOf& nameOf) {
        Reserve(NodeCount() + 1);
        return InsertAt(FRootNode, name, key, nameOf);
    }
    // The key stored for `name`, or -1.
    template <class TNameOf>
    std::int32_t IndexOf(std::string_view name, const TNameOf& nameOf) const {
        std::uint32_t node = FRootNode;
        while (node != Sentinel) {
            const TBalNode& n = FNodes[node];
            const int c = CompareNames(name, nameOf(n.Key));
            if (c == 0) {
                return n.Key;
            }
            node = c < 0 ? n.Left : n.Right;
        }
        return -1;
    }
    // Frees all nodes but the sentinel; the tree is empty again.
    void Clear() noexcept;
    // Makes room for `nodes` nodes besides the sentinel.
    void Reserve(std::uint32_t nodes);

    std::uint32_t RootNode() const noexcept { return FRootNode; }
    const TBalNode& Node(std::uint32_t node) const noexcept { return FNodes[node]; }
    std::uint32_t NodeCount() const noexcept { return FCount - 1; }

    // <0, 0, >0 as `a` sorts before, with or after `b` by UTF-16 code units.
    static int CompareNames(std::string_view a, std::string_view b) noexcept;

private:
    template <class TNameOf>
    bool InsertAt(std::uint32_t& link, std::string_view name, std::int32_t key,
                  const TNameOf& nameOf) {
        if (link == Sentinel) {
            const std::uint32_t node = FCount++;
            FNodes[node] = TBalNode{Sentinel, Sentinel, key, 1};
            link = node;
            return true;
        }
        const int c = CompareNames(name, nameOf(FNodes[link].Key));
        if (c == 0) {
            return false;
        }
        const bool added =
            InsertAt(c < 0 ? FNodes[link].Left : FNodes[link].Right, name, key, nameOf);
        Skew(link);
        Split(link);
        return added;
    }
    void Skew(std::uint32_t& link) noexcept;
    void Split(std::uint32_t& link) noexcept;

    TBalNode* FNodes;
    std::uint32_t FCount = 1; // nodes in use, the sentinel included
    std::uint32_t FCapacity = 1;
    std::uint32_t FRootNode = Sentinel;
    TJSONarena* FArena = nullptr;
};
