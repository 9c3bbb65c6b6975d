/*
 * Finds the members of a JSON object by position or by name, and keeps a name index in step with
 * changes to them. A lookup by name goes through EnsureIndex to BuildIndex, which fills FNameIndex
 * under a shared lock; if memory runs out, the names are compared one by one. FIndexBuilt ties
 * these together: it is set after a full build and cleared by DropIndex when members move or are
 * replaced.
 */
#include "json/TJSONobject.h"

#include <mutex>
#include <new>

#include "json/TJSONarena.h"
#include "json/TJSONvariant.h"

namespace {

// Names of the index's nodes: the member at the node's key.
struct TMemberNames {
    // The tree gets positions as keys and reads names from the live member list, so a key is right
    // only until members move.
    const TJSONobject* Object;
    std::string_view operator()(std::int32_t key) const noexcept {
        const TJSONobjectmethod* member = Object->Member(key);
        return member ? member->MemberName() : std::string_view();
    }
};

// Serialises first builds: readers of one document may race to build the same index, and
// indexes of parsed objects take their nodes from the document's arena.
std::mutex& BuildLock() {
    // One lock for the whole process: first builds in unrelated documents wait for each other, but
    // lookups in a built index do not take it.
    static std::mutex lock;
    return lock;
}

} // namespace

TJSONobject::TJSONobject(bool indexed) noexcept : TJSONcustomlist(jsObject), FIndexBuilt(true) {
    if (indexed) {
        FFlags |= fIndexed;
    }
}

// An empty parsed object has nothing to index and starts as built; otherwise the first lookup does
// the work.
TJSONobject::TJSONobject(TArenaTag tag, TJSONbase** members, std::uint32_t count) noexcept
    : TJSONcustomlist(jsObject, tag, members, count), FIndexBuilt(count == 0), FNameIndex(true) {
    FFlags |= fIndexed;
}

bool TJSONobject::SetChild(std::int32_t position, TJSONbase* value) {
    if (value && !value->IsMember()) {
        return false;
    }
    // Putting back the same member changes no name or position, so the index stays.
    if (value == GetChild(position)) {
        return TJSONcustomlist::SetChild(position, value);
    }
    if (!TJSONcustomlist::SetChild(position, value)) {
        return false;
    }
    DropIndex();
    return true;
}

TJSONbase* TJSONobject::GetField(const TJSONvariant& key) {
    if (key.IsText()) {
        return OldGetField(key.AsText());
    }
    return TJSONcustomlist::GetField(key);
}

TJSONbase* TJSONobject::ForEachElement(std::int32_t position, std::string& name) const {
    name = GetNameOf(position);
    return GetFieldByIndex(position);
}

std::int32_t TJSONobject::Add(TJSONbase* value) {
    if (!value || !value->IsMember()) {
        return -1;
    }
    const std::int32_t position = TJSONcustomlist::Add(value);
    // Without a built index nothing is inserted: the later build reads this member from the list.
    if (position >= 0 && Indexed() && FIndexBuilt.load(std::memory_order_relaxed)) {
        try {
            FNameIndex.Insert(GetNameOf(position), position, TMemberNames{this});
        } catch (...) {
            DropIndex(); // the next lookup builds it again (or scans)
        }
    }
    return position;
}

void TJSONobject::Delete(std::int32_t position) {
    if (position < 0 || position >= Count()) {
        return;
    }
    TJSONcustomlist::Delete(position);
    DropIndex();
}

// A position out of range reaches ReadInt as nil, as does a member without a value; the other
// typed getters work the same way.
std::int64_t TJSONobject::getInt(std::int32_t position) const {
    return ReadInt(GetFieldByIndex(position));
}

std::string TJSONobject::getString(std::int32_t position) const {
    return ReadString(GetFieldByIndex(position));
}

std::u16string TJSONobject::getWideString(std::int32_t position) const {
    return ReadWideString(GetFieldByIndex(position));
}

double TJSONobject::getDouble(std::int32_t position) const {
    return ReadDouble(GetFieldByIndex(position));
}

bool TJSONobject::getBoolean(std::int32_t position) const {
    return ReadBoolean(GetFieldByIndex(position));
}

TJSONbase* TJSONobject::GetFieldByIndex(std::int32_t position) const noexcept {
    if (position < 0 || position >= Count()) {
        return nullptr;
    }
    const TJSONobjectmethod* member = Member(position);
    return member ? member->MemberValue() : nullptr;
}

std::string_view TJSONobject::GetNameOf(std::int32_t position) const noexcept {
    if (position < 0 || position >= Count()) {
        return {};
    }
    const TJSONobjectmethod* member = Member(position);
    return member ? member->MemberName() : std::string_view();
}

std::int32_t TJSONobject::IndexOfName(std::string_view name) const noexcept {
    // For {"a":1,"b":2,"a":3}, "a" gives 0 and "c" gives -1, whether by index or by scan.
    if (Indexed() && EnsureIndex()) {
        return FNameIndex.IndexOf(name, TMemberNames{this});
    }
    for (std::int32_t i = 0; i < Count(); ++i) {
        const TJSONobjectmethod* member = Member(i);
        if (member && member->MemberName() == name) {
            return i;
        }
    }
    return -1;
}

TJSONbase* TJSONobject::OldGetField(std::string_view name) const noexcept {
    // A missing name arrives as -1 and gives nil, the same answer as a member whose value is nil.
    return GetFieldByIndex(IndexOfName(name));
}

const TBalTree& TJSONobject::NameIndex() const {
    if (Indexed() && !FIndexBuilt.load(std::memory_order_acquire)) {
        BuildIndex();
    }
    return FNameIndex;
}

bool TJSONobject::EnsureIndex() const noexcept {
    // Acquire pairs with the release store in BuildIndex: a thread that reads true also sees the
    // finished tree.
    if (FIndexBuilt.load(std::memory_order_acquire)) {
        return true;
    }
    try {
        BuildIndex();
        return true;
    } catch (...) {
        return false;
    }
}

void TJSONobject::BuildIndex() const {
    const std::lock_guard<std::mutex> guard(BuildLock());
    if (FIndexBuilt.load(std::memory_order_relaxed)) {
        return; // another reader built it meanwhile
    }
    // A build that ran out of memory midway may have left nodes behind.
    FNameIndex.Clear();
    // Members are inserted in order, as if added one by one: the first of equal names stays.
    FNameIndex.Reserve(FAux, InArena() ? TJSONarena::Of(this) : nullptr);
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (const TJSONobjectmethod* member = Member(i)) {
            FNameIndex.Insert(member->MemberName(), i, TMemberNames{this});
        }
    }
    // Set last, so that a throw above leaves the flag false and the next lookup tries again.
    FIndexBuilt.store(true, std::memory_order_release);
}

// Takes no lock, so a change must not run beside lookups in the same object.
void TJSONobject::DropIndex() noexcept {
    FNameIndex.Clear();
    FIndexBuilt.store(false, std::memory_order_relaxed);
}
