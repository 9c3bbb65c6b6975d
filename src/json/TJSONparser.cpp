/*
 * Turns what TJSONreader reports into value objects placed in the arena. Scalars are made at once;
 * elements and members wait on FChildren until EndList or EndObject moves those above its mark
 * into an arena array. The reader must call Name before a member's value and MemberValue after it,
 * since the member is made first and filled in later.
 */
#include "json/TJSONparser.h"

#include <cstring>

#include "json/TJSONarena.h"
#include "json/TJSONboolean.h"
#include "json/TJSONlist.h"
#include "json/TJSONnull.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobject.h"
#include "json/TJSONobjectmethod.h"
#include "json/TJSONreader.h"
#include "json/TJSONstring.h"

template <class T, class... TArgs> T* TJSONparser::Make(TArgs&&... args) {
    static_assert(sizeof(T) < TJSONarena::kBigBlock);
    return ::new (FArena->Allocate(sizeof(T), alignof(T))) T(std::forward<TArgs>(args)...);
}

TJSONbase* TJSONparser::Parse(const char* begin, const char* end, TJSONarena* arena, bool borrow,
                              TJSONParseError* error) {
    TJSONparser parser(arena, borrow);
    return TJSONreader<TJSONparser>::Read(begin, end, parser, error);
}

const char* TJSONparser::Keep(const char* text, std::size_t size) {
    // Empty text is nil with size 0, even when borrowing, so it takes no arena space.
    if (size == 0) {
        return nullptr;
    }
    if (FBorrow) {
        return text;
    }
    char* copy = FArena->AllocateText(size);
    std::memcpy(copy, text, size);
    return copy;
}

char* TJSONparser::TextRoom(std::size_t room, bool) {
    return FArena->AllocateText(room);
}

// Gives back what decoding did not use: a string written as a\nb takes room for 4 bytes and keeps
// 3.
void TJSONparser::TextShrink(char* out, std::size_t room, std::size_t kept, bool) noexcept {
    FArena->Shrink(out, room, kept);
}

TJSONparser::TValue TJSONparser::Null() {
    return Make<TJSONnull>(TJSONbase::TArenaTag{});
}

TJSONparser::TValue TJSONparser::Boolean(bool value) {
    return Make<TJSONboolean>(TJSONbase::TArenaTag{}, value);
}

// The text was already placed by Keep or TextRoom, so only the pointer is stored.
TJSONparser::TValue TJSONparser::String(const char* text, std::uint32_t size) {
    return Make<TJSONstring>(TJSONbase::TArenaTag{}, text, size);
}

TJSONparser::TValue TJSONparser::Number(const TJSONnumberScan& scan) {
    // The cast loses nothing: ReadNumber rejects longer number texts before it calls this.
    const auto size = static_cast<std::uint32_t>(scan.End - scan.Begin);
    return Make<TJSONnumber>(TJSONbase::TArenaTag{}, Keep(scan.Begin, size), size, scan.Wide,
                             scan.Plain);
}

void TJSONparser::Name(const char* text, std::uint32_t size) {
    // Made here, so that the member lies right before its value: a reader that goes through
    // the members then finds each value on the next bytes.
    FChildren.push_back(Make<TJSONobjectmethod>(TJSONbase::TArenaTag{}, text, size, nullptr));
}

void TJSONparser::MemberValue(TValue value) noexcept {
    // A nested container has already cut the stack back to its mark, so the last entry is again
    // the member Name pushed.
    static_cast<TJSONobjectmethod*>(FChildren.back())->FMemberValue = value;
}

// In [1,[2,3]] the inner list has mark 1 and takes 2 entries, leaving the 1; the inner list is
// then pushed, and the outer one takes 2 entries from mark 0.
TJSONbase** TJSONparser::TakeChildren(std::size_t mark, std::uint32_t& count) {
    const std::size_t n = FChildren.size() - mark;
    TJSONbase** items = nullptr;
    if (n) {
        items =
            static_cast<TJSONbase**>(FArena->Allocate(n * sizeof(TJSONbase*), alignof(TJSONbase*)));
        std::memcpy(items, FChildren.data() + mark, n * sizeof(TJSONbase*));
    }
    FChildren.resize(mark);
    count = static_cast<std::uint32_t>(n);
    return items;
}

TJSONparser::TValue TJSONparser::EndList(std::size_t mark) {
    // Checked before TakeChildren narrows the count to 32 bits; the reader reports nil as
    // TooLarge.
    if (FChildren.size() - mark > JSONreader::kMaxCount) {
        return nullptr;
    }
    std::uint32_t count = 0;
    TJSONbase** items = TakeChildren(mark, count);
    return Make<TJSONlist>(TJSONbase::TArenaTag{}, items, count);
}

TJSONparser::TValue TJSONparser::EndObject(std::size_t mark) {
    if (FChildren.size() - mark > JSONreader::kMaxCount) {
        return nullptr;
    }
    std::uint32_t count = 0;
    TJSONbase** items = TakeChildren(mark, count);
    // The name index is built on the first lookup by name, which a tree load never makes.
    return Make<TJSONobject>(TJSONbase::TArenaTag{}, items, count);
}
