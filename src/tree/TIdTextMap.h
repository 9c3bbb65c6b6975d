#pragma once

#include "tree/TNodeData.h"
#include "tree/TTextArena.h"

#include <cstddef>
#include <vector>

// A sparse map from node to text handle for the few nodes that need one: an open-addressing
// table, so entries cost no allocation of their own.
class TIdTextMap {
public:
    // Sets or replaces the entry of `id` (never kNoNode).
    void Set(TNodeId id, TTextRef ref);
    // The entry of `id`, or 0 when it has none.
    TTextRef Find(TNodeId id) const;
    void Erase(TNodeId id);
    void Clear();

    std::size_t Count() const { return FCount; }
    std::size_t BytesReserved() const { return FSlots.capacity() * sizeof(TSlot); }

private:
    struct TSlot {
        TNodeId Key = kNoNode;
        TTextRef Ref = 0;
    };

    std::size_t Home(TNodeId id) const;
    void Grow();

    std::vector<TSlot> FSlots;
    std::size_t FCount = 0;
};
