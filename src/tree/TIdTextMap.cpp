/*
 * Keeps node-to-text entries in one table with linear probing, where kNoNode marks a free slot.
 * Set grows the table before it would pass half full, so a probe loop always meets a free slot and
 * ends. Erase leaves no gap inside a probe run, which lets a lookup stop at the first free slot.
 */
#include "tree/TIdTextMap.h"

// The mask needs a power-of-two size, kept by starting at 16 and doubling; the table must not be
// empty.
std::size_t TIdTextMap::Home(TNodeId id) const {
    // Fibonacci hashing spreads consecutive node numbers over the table.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >>
                                    32) &
           (FSlots.size() - 1);
}

void TIdTextMap::Set(TNodeId id, TTextRef ref) {
    // With 8 entries in 16 slots, 18 > 16 doubles the table, even when the call then only replaces
    // an entry.
    if ((FCount + 1) * 2 > FSlots.size()) {
        Grow();
    }
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Home(id);; i = (i + 1) & mask) {
        TSlot& s = FSlots[i];
        if (s.Key == id) {
            s.Ref = ref;
            return;
        }
        if (s.Key == kNoNode) {
            s = {id, ref};
            ++FCount;
            return;
        }
    }
}

TTextRef TIdTextMap::Find(TNodeId id) const {
    if (FCount == 0) {
        return 0;
    }
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Home(id);; i = (i + 1) & mask) {
        const TSlot& s = FSlots[i];
        if (s.Key == id) {
            return s.Ref;
        }
        if (s.Key == kNoNode) {
            return 0;
        }
    }
}

void TIdTextMap::Erase(TNodeId id) {
    if (FCount == 0) {
        return;
    }
    const std::size_t mask = FSlots.size() - 1;
    std::size_t hole = Home(id);
    while (FSlots[hole].Key != id) {
        if (FSlots[hole].Key == kNoNode) {
            return;
        }
        hole = (hole + 1) & mask;
    }
    // Shift later members of the probe run back, so lookups never need tombstones.
    for (std::size_t i = (hole + 1) & mask; FSlots[i].Key != kNoNode; i = (i + 1) & mask) {
        const std::size_t home = Home(FSlots[i].Key);
        // Movable when its home does not lie cyclically in (hole, i].
        const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        // Across the wrap, with hole 14 and i 1 in 16 slots, homes 15, 0 and 1 stay, while home 14
        // moves.
        if (!stays) {
            FSlots[hole] = FSlots[i];
            hole = i;
        }
    }
    FSlots[hole] = TSlot{};
    --FCount;
}

void TIdTextMap::Clear() {
    // The swap gives the memory back, where clear() would keep the capacity.
    std::vector<TSlot>().swap(FSlots);
    FCount = 0;
}

void TIdTextMap::Grow() {
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.assign(old.empty() ? 16 : old.size() * 2, TSlot{});
    const std::size_t mask = FSlots.size() - 1;
    for (const TSlot& s : old) {
        if (s.Key != kNoNode) {
            std::size_t i = Home(s.Key);
            while (FSlots[i].Key != kNoNode) {
                i = (i + 1) & mask;
            }
            FSlots[i] = s;
        }
    }
}
