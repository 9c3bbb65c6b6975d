#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "json/TJSONParseError.h"

class TJSONarena;
class TJSONbase;
class TJSONnumberScan;
template <class TSink> class TJSONreader;

// The parser behind TJSON: builds the parsed values of a text read by TJSONreader. Elements of
// open arrays and members of open objects wait on a shared stack and move into exact-size
// arrays of the arena when their container closes. Allocation follows the text: a member right
// where its name is read, then its value; a scalar's decoded bytes right before it; a
// container's list and the container itself right after its last child
// (TJSONarena::ReleaseBehind relies on this order).
class TJSONparser {
public:
    // Parses [begin, end) into `arena`; nil on rejection, and then `error` (when given) says
    // why and where (its place not yet located). With `borrow` the text lives as long as the
    // arena and strings and number texts point into it; otherwise they are copied. Raises only
    // std::bad_alloc.
    static TJSONbase* Parse(const char* begin, const char* end, TJSONarena* arena, bool borrow,
                            TJSONParseError* error = nullptr);

private:
    friend class TJSONreader<TJSONparser>;
    using TValue = TJSONbase*;

    TJSONparser(TJSONarena* arena, bool borrow) noexcept : FArena(arena), FBorrow(borrow) {}

    template <class T, class... TArgs> T* Make(TArgs&&... args);

    // What the reader tells.
    void Attach(const TJSONreader<TJSONparser>*) noexcept {}
    TValue Null();
    TValue Boolean(bool value);
    TValue String(const char* text, std::uint32_t size);
    TValue Number(const TJSONnumberScan& scan);
    std::size_t BeginList() const noexcept { return FChildren.size(); }
    std::size_t BeginObject() const noexcept { return FChildren.size(); }
    TValue EndList(std::size_t mark);
    TValue EndObject(std::size_t mark);
    void Name(const char* text, std::uint32_t size);
    void Element(TValue value) { FChildren.push_back(value); }
    void MemberValue(TValue value) noexcept;
    const char* Keep(const char* text, std::size_t size);
    char* TextRoom(std::size_t room, bool name);
    void TextShrink(char* out, std::size_t room, std::size_t kept, bool name) noexcept;

    // The children of the container that closes, from `mark` on, as an array of the arena.
    TJSONbase** TakeChildren(std::size_t mark, std::uint32_t& count);

    TJSONarena* FArena;
    bool FBorrow;
    std::vector<TJSONbase*> FChildren;
};
