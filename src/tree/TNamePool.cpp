#include "tree/TNamePool.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
constexpr unsigned kFirstSlotBits = 4;

} // namespace

TNamePool::TNamePool() {
    Clear();
}

void TNamePool::Clear() {
    FTexts.Clear();
    FPages.clear();
    FPages.shrink_to_fit();
    FCount = 1;
    std::vector<TSlot>(std::size_t{1} << kFirstSlotBits, TSlot{0, 0}).swap(FSlots);
    FShift = 64 - kFirstSlotBits;
}

std::uint64_t TNamePool::Hash(std::string_view name) noexcept {
    // Eight bytes at a time, each word mixed in by a multiplication; names are short, so this
    // is a handful of instructions. The table takes the high bits, which mix best.
    const char* p = name.data();
    std::size_t n = name.size();
    std::uint64_t h = n * kMultiplier;
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
    }
    return h * kMultiplier;
}

TNameId TNamePool::Intern(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    const std::uint64_t hash = Hash(name);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash >> FShift);
    for (;; i = (i + 1) & mask) {
        const TSlot slot = FSlots[i];
        if (slot.Id == 0) {
            break;
        }
        if (slot.Hash == tag && Get(slot.Id) == name) {
            FLastKnown = true;
            return slot.Id;
        }
    }
    FLastKnown = false;
    const TNameId id = Store(name);
    FSlots[i] = TSlot{tag, id};
    if (FCount * 4 > FSlots.size() * 3) {
        Grow();
    }
    return id;
}

TNameId TNamePool::StoreSlow(std::string_view name) {
    if (FCount >= 0xffffffffu) {
        throw std::length_error("name pool full");
    }
    const auto id = static_cast<TNameId>(FCount);
    if ((id >> kPageBits) == FPages.size()) {
        FPages.push_back(std::make_unique_for_overwrite<TTextRef[]>(kPageMask + 1));
    }
    FPages[id >> kPageBits][id & kPageMask] = FTexts.Add(name);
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
