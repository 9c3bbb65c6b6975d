#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TNodeStore;

// The level and name of the scalars of a tree, one entry per distinct pair as far as the store
// shares its names, copied out of the store so that a map can be built from them while the
// tree changes. Texts live in one buffer.
class TFieldPairs {
public:
    // Walks every node, hidden or not; each node without children contributes its pair.
    static TFieldPairs Collect(const TNodeStore& store);

    // Whether the tree had any top-level node at all.
    bool HasNodes() const { return FHasNodes; }
    std::size_t Size() const { return FPairs.size(); }
    int Level(std::size_t i) const { return FPairs[i].Level; }
    std::string_view Name(std::size_t i) const {
        return std::string_view(FText).substr(FPairs[i].Offset, FPairs[i].Length);
    }

private:
    struct TPair {
        int Level;
        std::size_t Offset;
        std::size_t Length;
    };
    bool FHasNodes = false;
    std::string FText;
    std::vector<TPair> FPairs;
};
