#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/TBalTree.h"
#include "json/TJSONcustomlist.h"
#include "json/TJSONobjectmethod.h"

class TJSONarena;

// A JSON object: its children are TJSONobjectmethod members in text order, and, when indexed,
// a name index (`FNameIndex`) from name to position. Two members may share a name; lookup by
// name finds the first of them, with or without the index. Names compare exactly (byte for
// byte, which is code unit for code unit): letter case matters.
//
// The index is built when it is first needed: on the first lookup by name (IndexOfName,
// GetField with a text, OldGetField) or the first NameIndex() call. It is then kept, so lookups
// never scan the members after that first build; a parsed document whose names are never
// looked up (the tree loader reads members by position) costs no index at all. The first
// lookup may come from several threads at once, as any read may. An object made through the
// API starts with its (empty) index built, and Add inserts into it. Delete and SetChild,
// which move or replace members, drop the index; the next lookup builds it again, so lookup
// stays right after any change.
class TJSONobject : public TJSONcustomlist {
public:
    explicit TJSONobject(bool indexed = true) noexcept;

    bool SetChild(std::int32_t position, TJSONbase* value) override; // members or nil only
    // A text key selects the member of that name and gives its value (nil when there is none);
    // any other key as TJSONcustomlist::GetField (a number gives the member record itself).
    TJSONbase* GetField(const TJSONvariant& key) override;
    TJSONValueKind SelfType() const override { return ClassSelfType(); }
    std::string_view SelfTypeName() const override { return ClassSelfTypeName(); }
    static constexpr TJSONValueKind ClassSelfType() noexcept { return jsObject; }
    static constexpr std::string_view ClassSelfTypeName() noexcept { return "jsObject"; }

    // name = the member's name, value = GetFieldByIndex(position).
    TJSONbase* ForEachElement(std::int32_t position, std::string& name) const override;
    std::int32_t Add(TJSONbase* value) override; // members only; -1 for anything else
    void Delete(std::int32_t position) override;
    std::int64_t getInt(std::int32_t position) const override;
    std::string getString(std::int32_t position) const override;
    std::u16string getWideString(std::int32_t position) const override;
    double getDouble(std::int32_t position) const override;
    bool getBoolean(std::int32_t position) const override;

    // The member's value, or nil outside 0..count-1.
    TJSONbase* GetFieldByIndex(std::int32_t position) const noexcept;
    // The member's name, or empty text outside 0..count-1.
    std::string_view GetNameOf(std::int32_t position) const noexcept;
    // Position of the first member of that name, or -1: through the index when indexed, else
    // by comparing the names from the first member on.
    std::int32_t IndexOfName(std::string_view name) const noexcept;
    // The value of the member IndexOfName finds, or nil.
    TJSONbase* OldGetField(std::string_view name) const noexcept;

    bool Indexed() const noexcept { return (FFlags & fIndexed) != 0; }
    // The index, built first if it is not yet (empty for an object without index). Raises
    // std::bad_alloc when there is no memory to build it.
    const TBalTree& NameIndex() const;
    // The member at `position` (no range check; nil only where SetChild put nil).
    TJSONobjectmethod* Member(std::int32_t position) const noexcept {
        return static_cast<TJSONobjectmethod*>(FItems[position]);
    }

private:
    friend class TJSONparser;
    TJSONobject(TArenaTag tag, TJSONbase** members, std::uint32_t count) noexcept;

    // Builds the index when it is not built yet; false when memory ran out (then lookups scan).
    bool EnsureIndex() const noexcept;
    void BuildIndex() const;
    void DropIndex() noexcept;

    // Whether FNameIndex holds every member; written once by the first lookup, under a lock.
    mutable std::atomic<bool> FIndexBuilt{false};
    mutable TBalTree FNameIndex;
};
