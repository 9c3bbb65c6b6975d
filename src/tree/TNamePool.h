#pragma once

#include "tree/TTextArena.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A handle to an interned name; 0 is the empty name.
using TNameId = std::uint32_t;

// Field names repeat across a document (every record of an array has the same keys), so each
// distinct name is stored once and nodes keep a 32-bit handle.
class TNamePool {
public:
    TNamePool();

    // The handle of `name`, adding it on first use.
    TNameId Intern(std::string_view name);

    // Valid until Clear.
    std::string_view Get(TNameId id) const { return FNames[id]; }

    // Distinct names held, the empty name included.
    std::size_t Count() const { return FNames.size(); }

    void Clear();

    std::size_t BytesReserved() const;

private:
    void Grow();

    TTextArena FTexts;
    std::vector<std::string_view> FNames; // by handle
    std::vector<std::size_t> FHashes;     // by handle
    std::vector<TNameId> FSlots;          // open addressing, 0 = empty slot
};
