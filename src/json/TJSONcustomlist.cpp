/*
 * Manages an array of owned child pointers, of which the first FAux slots are in use, and treats
 * each child by where it lives. Add and SetChild ask Accepts before they take a value, and Add
 * calls Grow when the slots are full. The typed getters fetch through GetChild and leave the kind
 * check to the Read helpers. A heap container frees its children in the destructor; for an arena
 * container, ReleaseHeapValues walks the tree and frees just the heap values hung below it.
 */
#include "json/TJSONcustomlist.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "json/EInvalidCast.h"
#include "json/TJSONarena.h"
#include "json/TJSONboolean.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobjectmethod.h"
#include "json/TJSONstring.h"
#include "json/TJSONtext.h"
#include "json/TJSONvariant.h"

TJSONcustomlist::~TJSONcustomlist() {
    // Only heap containers are ever destroyed: children go from the last to the first.
    for (std::uint32_t i = FAux; i-- > 0;) {
        TJSONbase* child = FItems[i];
        // The count drops before the delete, so the list no longer counts a child that is being
        // freed.
        FAux = i;
        delete child;
    }
    // Matches the std::realloc in Grow; an arena's slots must not reach this call.
    std::free(FItems);
}

TJSONbase* TJSONcustomlist::GetChild(std::int32_t position) const {
    if (position < 0 || static_cast<std::uint32_t>(position) >= FAux) {
        return nullptr;
    }
    return FItems[position];
}

bool TJSONcustomlist::SetChild(std::int32_t position, TJSONbase* value) {
    if (position < 0 || static_cast<std::uint32_t>(position) >= FAux) {
        return false;
    }
    TJSONbase* old = FItems[position];
    if (old == value) {
        return true; // putting a child in its own place must not free it
    }
    // Accepts reads the value's flags, so nil has to bypass it. Nil is allowed here and empties
    // the slot, whereas Add refuses it.
    if (value && !Accepts(value)) {
        return false;
    }
    FItems[position] = value;
    delete old;
    return true;
}

TJSONbase* TJSONcustomlist::GetField(const TJSONvariant& key) {
    if (key.IsNumeric()) {
        std::int64_t position = -1;
        if (key.Kind() == TJSONvariant::vkInteger) {
            position = key.AsInteger();
        } else {
            // Rounds by the current mode, by default half to even: 2.5 selects position 2 and 3.5
            // selects 4. NaN fails both comparisons and leaves -1. The bounds also keep the cast
            // to an integer defined; what still exceeds a 32-bit position is turned away below.
            const double rounded = std::nearbyint(key.AsDouble());
            if (rounded >= 0 && rounded < 4294967296.0) {
                position = static_cast<std::int64_t>(rounded);
            }
        }
        if (position < 0 || position > std::numeric_limits<std::int32_t>::max()) {
            return nullptr;
        }
        return GetChild(static_cast<std::int32_t>(position));
    }
    return TJSONbase::GetField(key);
}

TJSONbase* TJSONcustomlist::ForEachElement(std::int32_t position, std::string& name) const {
    name = std::to_string(position);
    return GetChild(position);
}

// A heap container may own heap values only; a parsed one may own values of its own arena as well
// as heap values. The value must not be nil.
bool TJSONcustomlist::Accepts(const TJSONbase* value) const noexcept {
    if (!InArena()) {
        return !value->InArena();
    }
    if (value->InArena()) {
        return TJSONarena::Of(value) == TJSONarena::Of(this);
    }
    TJSONarena::Of(this)->MarkHeapValues();
    return true;
}

bool TJSONcustomlist::Grow() {
    if (FCapacity >= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    // An empty list gets 4 slots, then 8, 16 and so on; a parsed list starts with capacity equal
    // to its count, so 5 elements grow to 10. The cap keeps every position within std::int32_t.
    std::uint64_t capacity = FCapacity < 4 ? 4 : std::uint64_t(FCapacity) * 2;
    if (capacity > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        capacity = std::numeric_limits<std::int32_t>::max();
    }
    const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(TJSONbase*);
    void* items;
    if (InArena()) {
        items = TJSONarena::Of(this)->Reallocate(FItems, FCapacity * sizeof(TJSONbase*), bytes,
                                                 alignof(TJSONbase*));
    } else {
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated; FItems stays valid when bad_alloc is thrown.
        items = std::realloc(FItems, bytes);
        if (!items) {
            throw std::bad_alloc();
        }
    }
    FItems = static_cast<TJSONbase**>(items);
    FCapacity = static_cast<std::uint32_t>(capacity);
    return true;
}

std::int32_t TJSONcustomlist::Add(TJSONbase* value) {
    if (!value || !Accepts(value)) {
        return -1;
    }
    if (FAux == FCapacity && !Grow()) {
        return -1;
    }
    FItems[FAux] = value;
    return static_cast<std::int32_t>(FAux++);
}

void TJSONcustomlist::Delete(std::int32_t position) {
    if (position < 0 || static_cast<std::uint32_t>(position) >= FAux) {
        return;
    }
    TJSONbase* child = FItems[position];
    const std::uint32_t last = FAux - 1;
    // Constant time, but the order changes: deleting position 1 of a, b, c, d leaves a, d, c.
    // Anyone deleting in a loop must look at the same position again.
    FItems[position] = FItems[last];
    FAux = last;
    delete child;
}

std::int32_t TJSONcustomlist::IndexOf(const TJSONbase* value) const {
    for (std::uint32_t i = 0; i < FAux; ++i) {
        if (FItems[i] == value) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int64_t TJSONcustomlist::ReadInt(const TJSONbase* child) {
    if (!child) {
        return 0;
    }
    // A JSON null is a child like any other, so it raises here; only an absent child or a nil slot
    // reads as 0.
    if (child->Kind() != jsNumber) {
        throw EInvalidCast();
    }
    const double value = std::trunc(static_cast<const TJSONnumber*>(child)->Value());
    // Written as a negated test so that NaN is rejected too. The lower bound is -2^63, which fits;
    // the upper is 2^63, which does not, hence the strict comparison. Truncation comes first, so
    // -2.7 passes as -2.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) {
        throw std::range_error("JSON number out of integer range");
    }
    return static_cast<std::int64_t>(value);
}

std::string TJSONcustomlist::ReadString(const TJSONbase* child) {
    if (!child) {
        return {};
    }
    if (child->Kind() != jsString) {
        throw EInvalidCast();
    }
    return std::string(static_cast<const TJSONstring*>(child)->Text());
}

std::u16string TJSONcustomlist::ReadWideString(const TJSONbase* child) {
    if (!child) {
        return {};
    }
    if (child->Kind() != jsString) {
        throw EInvalidCast();
    }
    return static_cast<const TJSONstring*>(child)->Utf16();
}

double TJSONcustomlist::ReadDouble(const TJSONbase* child) {
    if (!child) {
        return 0;
    }
    if (child->Kind() != jsNumber) {
        throw EInvalidCast();
    }
    return static_cast<const TJSONnumber*>(child)->Value();
}

bool TJSONcustomlist::ReadBoolean(const TJSONbase* child) {
    if (!child) {
        return false;
    }
    if (child->Kind() != jsBoolean) {
        throw EInvalidCast();
    }
    return static_cast<const TJSONboolean*>(child)->Value();
}

std::int64_t TJSONcustomlist::getInt(std::int32_t position) const {
    return ReadInt(GetChild(position));
}

std::string TJSONcustomlist::getString(std::int32_t position) const {
    return ReadString(GetChild(position));
}

std::u16string TJSONcustomlist::getWideString(std::int32_t position) const {
    return ReadWideString(GetChild(position));
}

double TJSONcustomlist::getDouble(std::int32_t position) const {
    return ReadDouble(GetChild(position));
}

bool TJSONcustomlist::getBoolean(std::int32_t position) const {
    return ReadBoolean(GetChild(position));
}

void TJSONcustomlist::ReleaseHeapValues(TJSONbase* parsed) noexcept {
    // Must come before the kind test: a member answers jsBase and would be skipped there, along
    // with everything below its value.
    if (parsed->IsMember()) {
        TJSONbase* value = static_cast<TJSONobjectmethod*>(parsed)->FMemberValue;
        if (value) {
            ReleaseHeapValues(value); // a parsed member's value is always parsed
        }
        return;
    }
    if (parsed->Kind() != jsList && parsed->Kind() != jsObject) {
        return;
    }
    auto* list = static_cast<TJSONcustomlist*>(parsed);
    for (std::uint32_t i = 0; i < list->FAux; ++i) {
        TJSONbase* child = list->FItems[i];
        if (!child) {
            continue;
        }
        if (child->InArena()) {
            ReleaseHeapValues(child);
        } else {
            // The slot is emptied first, so the arena keeps no pointer to freed memory and a
            // second walk skips it.
            list->FItems[i] = nullptr;
            delete child;
        }
    }
}
