#include "tree/TNamePool.h"

#include <functional>
#include <stdexcept>

TNamePool::TNamePool() {
    Clear();
}

void TNamePool::Clear() {
    FTexts.Clear();
    FNames.assign(1, std::string_view{});
    FHashes.assign(1, 0);
    std::vector<TNameId>(16, 0).swap(FSlots);
}

TNameId TNamePool::Intern(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    const std::size_t hash = std::hash<std::string_view>{}(name);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const TNameId id = FSlots[i];
        if (id == 0) {
            break;
        }
        if (FHashes[id] == hash && FNames[id] == name) {
            return id;
        }
    }
    if (FNames.size() >= 0xffffffffu) {
        throw std::length_error("name pool full");
    }
    const auto id = static_cast<TNameId>(FNames.size());
    FNames.push_back(FTexts.Get(FTexts.Add(name)));
    FHashes.push_back(hash);
    // Kept at most half full, so probes stay short.
    if (FNames.size() * 2 > FSlots.size()) {
        Grow();
    } else {
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            if (FSlots[i] == 0) {
                FSlots[i] = id;
                break;
            }
        }
    }
    return id;
}

void TNamePool::Grow() {
    std::vector<TNameId> slots(FSlots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (TNameId id = 1; id < FNames.size(); ++id) {
        for (std::size_t i = FHashes[id] & mask;; i = (i + 1) & mask) {
            if (slots[i] == 0) {
                slots[i] = id;
                break;
            }
        }
    }
    FSlots.swap(slots);
}

std::size_t TNamePool::BytesReserved() const {
    return FTexts.BytesReserved() + FNames.capacity() * sizeof(std::string_view) +
           FHashes.capacity() * sizeof(std::size_t) + FSlots.capacity() * sizeof(TNameId);
}
