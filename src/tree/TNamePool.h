#pragma once

#include "tree/TTextArena.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// A handle to an interned name; 0 is the empty name.
using TNameId = std::uint32_t;

// Field names repeat across a document (every record of an array has the same keys), so each
// distinct name is stored once and nodes keep a 32-bit handle.
//
// Lookup is an open-addressing table of (hash, handle) pairs, kept at most three quarters
// full, so a probe seldom needs more than one cache line and compares names only on equal
// hashes. Names are kept in a text arena; handles lead to them through pages of text refs.
class TNamePool {
public:
    TNamePool();

    // The handle of `name`, adding it on first use.
    TNameId Intern(std::string_view name);
    // The same, but first tries `hint`, the handle a name at the same place had before (the
    // same member of the previous record): a match costs no hashing at all.
    TNameId Intern(std::string_view name, TNameId hint) {
        return hint != 0 && Get(hint) == name ? hint : Intern(name);
    }

    // A handle for `name` that is not entered in the lookup table: for names that will not be
    // asked for again (the members of a wide object seldom share a name). Interning the same
    // text later gives another handle; handles only ever lead to their texts.
    TNameId AddUnshared(std::string_view name) { return name.empty() ? 0 : Store(name); }
    // Whether the last Intern found its name already there.
    bool LastWasKnown() const { return FLastKnown; }

    // Asks the processor for the table slot of `name`, so that interning it a little later
    // does not wait for memory (worth it where names do not repeat: a wide object).
    void Prefetch(std::string_view name) const noexcept {
        __builtin_prefetch(&FSlots[static_cast<std::size_t>(Hash(name) >> FShift)]);
    }

    // Valid until Clear.
    std::string_view Get(TNameId id) const {
        if (id == 0) {
            return {};
        }
        return FTexts.Get(FPages[id >> kPageBits][id & kPageMask]);
    }

    // Distinct names held, the empty name included.
    std::size_t Count() const { return FCount; }

    void Clear();
    // Exchanges all names with `other`; handles stay good with the names they lead to.
    void Swap(TNamePool& other) noexcept {
        FTexts.Swap(other.FTexts);
        FPages.swap(other.FPages);
        std::swap(FCount, other.FCount);
        FSlots.swap(other.FSlots);
        std::swap(FShift, other.FShift);
        std::swap(FLastKnown, other.FLastKnown);
    }

    std::size_t BytesReserved() const;

private:
    struct TSlot {
        std::uint32_t Hash; // high half of the name's hash
        TNameId Id;         // 0 = empty slot
    };
    static constexpr unsigned kPageBits = 14;
    static constexpr TNameId kPageMask = (TNameId{1} << kPageBits) - 1;

    static std::uint64_t Hash(std::string_view name) noexcept;
    void Grow();
    TNameId Store(std::string_view name) {
        // Inline while the page of handles has room.
        const std::size_t id = FCount;
        if (id >= FPages.size() << kPageBits || id >= 0xffffffffu) {
            return StoreSlow(name);
        }
        FPages[id >> kPageBits][id & kPageMask] = FTexts.Add(name);
        ++FCount;
        return static_cast<TNameId>(id);
    }
    TNameId StoreSlow(std::string_view name);

    TTextArena FTexts;
    std::vector<std::unique_ptr<TTextRef[]>> FPages; // by handle: the stored text
    std::size_t FCount = 1;
    std::vector<TSlot> FSlots;
    unsigned FShift = 0; // 64 - log2(slots)
    bool FLastKnown = false;
};
