#pragma once

#include "json/TJSONValueKind.h"

#include <cstdint>
#include <new>
#include <string_view>

class TJSONvariant;

// Root of all JSON values.
//
// Ownership. A value is created either on the heap (`new TJSONnumber(1.0)`) or by the parser
// inside the arena of one document (TJSONarena). `delete` works on both: for a heap value it
// runs the destructor and frees it; for the root of a parsed document it releases the whole
// document in one step; for any other parsed value it only releases what was added to it from
// the heap (its memory goes with the document). Containers own their children and free them
// with `delete`, so a parsed document may hold heap values that were added later.
// A heap container never takes a parsed value (that value belongs to its document).
//
// Kind() is the type code as a byte, read without a virtual call (an object member answers
// jsBase, like SelfType). The class-level type code is ClassSelfType() of each class.
class TJSONbase {
public:
    TJSONbase() noexcept : TJSONbase(jsBase) {}
    TJSONbase(const TJSONbase&) = delete;
    TJSONbase& operator=(const TJSONbase&) = delete;
    virtual ~TJSONbase();

    // Virtual operations, in the order of their slots.
    virtual TJSONvariant GetValue() const;                          // base: null
    virtual void SetValue(const TJSONvariant& value);               // base: nothing
    virtual TJSONbase* GetChild(std::int32_t position) const;       // base: nil
    virtual bool SetChild(std::int32_t position, TJSONbase* value); // base: false, not taken
    virtual std::int32_t GetCount() const;                          // base: 0
    virtual TJSONbase* GetField(const TJSONvariant& key);           // base: the value itself
    virtual TJSONValueKind SelfType() const { return ClassSelfType(); }
    virtual std::string_view SelfTypeName() const { return ClassSelfTypeName(); }

    static constexpr TJSONValueKind ClassSelfType() noexcept { return jsBase; }
    static constexpr std::string_view ClassSelfTypeName() noexcept { return "jsBase"; }

    TJSONValueKind Kind() const noexcept { return FKind; }
    bool InArena() const noexcept { return (FFlags & fArena) != 0; }
    bool IsMember() const noexcept { return (FFlags & fMember) != 0; }

    void operator delete(TJSONbase* value, std::destroying_delete_t) noexcept;

protected:
    friend class TJSONparser;
    enum TFlag : std::uint8_t {
        fArena = 1,    // lives in a document's arena
        fOwnsText = 2, // text or name is a heap copy of its own
        fText = 4,     // number holds its parsed text instead of a double
        fIndexed = 8,  // object keeps its name index
        fMember = 16,  // TJSONobjectmethod
        fWide = 32,    // parsed number whose digits may lie beyond the range of double
        fPlain = 64,   // parsed number written in plain form (TJSONnumber::HasPlainText)
    };
    // Tag of the constructors the parser uses inside an arena.
    struct TArenaTag {};

    explicit TJSONbase(TJSONValueKind kind, std::uint8_t flags = 0) noexcept
        : FKind(kind), FFlags(flags) {}

    TJSONValueKind FKind;
    std::uint8_t FFlags;
    std::uint16_t FSpare = 0;
    std::uint32_t FAux = 0; // per class: text or name length, Boolean value, child count
};
