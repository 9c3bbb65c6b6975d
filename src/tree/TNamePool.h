#pragma once

#include "tree/TTextArena.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// A handle to a name; 0 is the empty name.
using TNameId = std::uint32_t;

// Field names repeat across a document (every record of an array has the same keys), so each
// distinct name is stored once and nodes keep a 32-bit handle.
//
// Lookup is an open-addressing table of (hash, handle) pairs, kept at most three quarters
// full, so a probe seldom needs more than one cache line and compares names only on equal
// hashes. Names are kept in a text arena; the handle of an interned name leads to it through
// pages of text refs, the handle of a name added unshared is its text's own place, told by
// kUnshared.
class TNamePool {
public:
    TNamePool();

    // The handle of `name`, adding it on first use. A name already there is found inline.
    [[gnu::always_inline]] TNameId Intern(std::string_view name) {
        if (name.empty()) {
            return 0;
        }
        const std::uint64_t hash = Hash(name);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(hash >> FShift);; i = (i + 1) & mask) {
            const TSlot slot = FSlots[i];
            if (slot.Id == 0) {
                return Insert(name, tag, i);
            }
            if (slot.Hash == tag && Matches(slot.Id, name)) {
                FLastKnown = true;
                return slot.Id;
            }
        }
    }
    // The same, but first tries `hint`, the handle a name at the same place had before (the
    // same member of the previous record): a match costs no hashing at all.
    TNameId Intern(std::string_view name, TNameId hint) {
        return hint != 0 && Matches(hint, name) ? hint : Intern(name);
    }

    // A handle for `name` that is not entered in the lookup table: for names that will not be
    // asked for again (the members of a wide object seldom share a name). Interning the same
    // text later gives another handle; handles only ever lead to their texts. Such a name
    // takes no page entry either: its handle is the place of its text (but for texts past the
    // first 2 GiB of names, which are entered in the pages as interned ones are).
    TNameId AddUnshared(std::string_view name) {
        if (name.empty()) {
            return 0;
        }
        const TTextRef ref = FTexts.Add(name);
        return ref < kUnshared ? ref | kUnshared : Enter(ref);
    }
    // Whether the last Intern found its name already there.
    bool LastWasKnown() const { return FLastKnown; }

    // Asks the processor for the table slot of `name`, so that interning it a little later
    // does not wait for memory (worth it where names do not repeat: a wide object).
    void Prefetch(std::string_view name) const noexcept {
        __builtin_prefetch(&FSlots[static_cast<std::size_t>(Hash(name) >> FShift)]);
    }

    // Whether the `size` bytes at `a` and at `b` are the same. Names are short: comparing them
    // in place beats calling the library. Words that overlap cover the tail, so no byte is
    // compared alone and none is read out of bounds.
    static bool SameText(const char* a, const char* b, std::size_t size) noexcept {
        if (size >= 8) {
            for (std::size_t i = 0; i + 8 < size; i += 8) {
                if (Load<std::uint64_t>(a + i) != Load<std::uint64_t>(b + i)) {
                    return false;
                }
            }
            return Load<std::uint64_t>(a + size - 8) == Load<std::uint64_t>(b + size - 8);
        }
        if (size >= 4) {
            return Load<std::uint32_t>(a) == Load<std::uint32_t>(b) &&
                   Load<std::uint32_t>(a + size - 4) == Load<std::uint32_t>(b + size - 4);
        }
        if (size >= 2) {
            return Load<std::uint16_t>(a) == Load<std::uint16_t>(b) &&
                   Load<std::uint16_t>(a + size - 2) == Load<std::uint16_t>(b + size - 2);
        }
        return size == 0 || *a == *b;
    }

    // Valid until Clear.
    std::string_view Get(TNameId id) const { return id == 0 ? std::string_view{} : Text(id); }

    // Names interned, the empty name included (names added unshared are not counted).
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
    // Marks the handle of a name added unshared; the other bits are its text's ref. Interned
    // handles stay below it.
    static constexpr TNameId kUnshared = TNameId{1} << 31;

    // The text of a handle other than 0.
    std::string_view Text(TNameId id) const {
        return FTexts.Get((id & kUnshared) ? id & ~kUnshared
                                           : FPages[id >> kPageBits][id & kPageMask]);
    }

    template <class TWord> static TWord Load(const char* p) noexcept {
        TWord word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    // The high half of the 128-bit product folded onto the low: every bit of the result
    // depends on every bit of both factors.
    static std::uint64_t Mix(std::uint64_t a, std::uint64_t b) noexcept {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }
    // Most names are at most 16 bytes: two loads (which may overlap) and one multiplication,
    // inline. The table takes the high bits.
    static std::uint64_t Hash(std::string_view name) noexcept {
        const char* p = name.data();
        const std::size_t n = name.size();
        if (n > 16) {
            return HashLong(p, n);
        }
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        if (n >= 8) {
            a = Load<std::uint64_t>(p);
            b = Load<std::uint64_t>(p + n - 8);
        } else if (n >= 4) {
            a = Load<std::uint32_t>(p);
            b = Load<std::uint32_t>(p + n - 4);
        } else if (n > 0) {
            a = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
                static_cast<unsigned>(static_cast<unsigned char>(p[n - 1])) << 16;
        }
        return Mix(a ^ kSeedA, b ^ kSeedB ^ n);
    }
    static std::uint64_t HashLong(const char* p, std::size_t n) noexcept;
    static constexpr std::uint64_t kSeedA = 0x9E3779B97F4A7C15ull;
    static constexpr std::uint64_t kSeedB = 0xD6E8FEB86659FD93ull;
    void Grow();
    TNameId Store(std::string_view name) {
        // Inline while the page of handles has room.
        const std::size_t id = FCount;
        if (id >= FPages.size() << kPageBits || id >= kUnshared) {
            return StoreSlow(name);
        }
        FPages[id >> kPageBits][id & kPageMask] = FTexts.Add(name);
        ++FCount;
        return static_cast<TNameId>(id);
    }
    TNameId StoreSlow(std::string_view name);
    // A handle in the pages for the stored text `ref`.
    TNameId Enter(TTextRef ref);
    // Adds `name`, not yet there, in the free `slot` its probe ended at.
    TNameId Insert(std::string_view name, std::uint32_t tag, std::size_t slot);
    // Whether the handle `id` (not 0) leads to `name`.
    bool Matches(TNameId id, std::string_view name) const noexcept {
        const std::string_view stored = Text(id);
        return stored.size() == name.size() && SameText(stored.data(), name.data(), name.size());
    }

    TTextArena FTexts;
    std::vector<std::unique_ptr<TTextRef[]>> FPages; // by handle: the stored text
    std::size_t FCount = 1;
    std::vector<TSlot> FSlots;
    unsigned FShift = 0; // 64 - log2(slots)
    bool FLastKnown = false;
};
