/*
 * Holds the slower paths of the name pool: adding a name, opening handle pages and enlarging the
 * lookup table. A failed probe hands its free slot to Insert, which stores the text, records its
 * handle there and then grows the table if it has become too full.
 */
#include "tree/TNamePool.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr unsigned kFirstSlotBits = 4;

} // namespace

TNamePool::TNamePool() {
    Clear();
}

void TNamePool::Clear() {
    FTexts.Clear();
    FPages.clear();
    FPages.shrink_to_fit();
    // Handle 0 stands for the empty name and also marks a free slot, so real handles start at 1.
    FCount = 1;
    std::vector<TSlot>(std::size_t{1} << kFirstSlotBits, TSlot{0, 0}).swap(FSlots);
    FShift = 64 - kFirstSlotBits;
}

std::uint64_t TNamePool::HashLong(const char* p, std::size_t n) noexcept {
    // Sixteen bytes a step, the last step on the last sixteen (overlapping the one before).
    std::uint64_t h = n ^ kSeedB;
    // For 40 bytes the loop reads at 0 and 16, and the last step at 24. Names of 16 bytes or fewer
    // must not come here.
    for (std::size_t i = 0; i + 16 < n; i += 16) {
        h = Mix(Load<std::uint64_t>(p + i) ^ kSeedA, Load<std::uint64_t>(p + i + 8) ^ h);
    }
    return Mix(Load<std::uint64_t>(p + n - 16) ^ kSeedA, Load<std::uint64_t>(p + n - 8) ^ h);
}

TNameId TNamePool::Insert(std::string_view name, std::uint32_t tag, std::size_t slot) {
    FLastKnown = false;
    const TNameId id = Store(name);
    // Written before Grow, which moves the entries and makes this slot number stale.
    FSlots[slot] = TSlot{tag, id};
    if (FCount * 4 > FSlots.size() * 3) {
        Grow();
    }
    return id;
}

TNameId TNamePool::StoreSlow(std::string_view name) {
    if (FCount >= kUnshared) {
        throw std::length_error("name pool full");
    }
    return Enter(FTexts.Add(name));
}

TNameId TNamePool::Enter(TTextRef ref) {
    if (FCount >= kUnshared) {
        throw std::length_error("name pool full");
    }
    const auto id = static_cast<TNameId>(FCount);
    // True when the handle is the first of a new page, such as 16384 with one page present.
    if ((id >> kPageBits) == FPages.size()) {
        FPages.push_back(std::make_unique_for_overwrite<TTextRef[]>(kPageMask + 1));
    }
    FPages[id >> kPageBits][id & kPageMask] = ref;
    ++FCount;
    return id;
}

void TNamePool::Grow() {
    if (FShift <= 32) {
        throw std::length_error("name pool full");
    }
    std::vector<TSlot> slots(FSlots.size() * 2, TSlot{0, 0});
    --FShift;
    // A slot's place comes from the top bits of the hash, which its tag holds: no name is read.
    const std::size_t mask = slots.size() - 1;
    for (const TSlot slot : FSlots) {
        if (slot.Id == 0) {
            continue;
        }
        // Doubling 16 slots lowers the shift to 59, so the tag's top 5 bits choose the slot, just
        // as Intern computes it from the full hash.
        std::size_t i = slot.Hash >> (FShift - 32);
        while (slots[i].Id != 0) {
            i = (i + 1) & mask;
        }
        slots[i] = slot;
    }
    FSlots.swap(slots);
}

std::size_t TNamePool::BytesReserved() const {
    return FTexts.BytesReserved() + FPages.size() * (sizeof(TTextRef) << kPageBits) +
           FSlots.capacity() * sizeof(TSlot);
}
