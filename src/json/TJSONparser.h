#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/TJSONParseError.h"

class TJSONarena;
class TJSONbase;

// The parser behind TJSON: one pass over the bytes with an explicit stack instead of recursion.
// Elements of open arrays and members of open objects wait on a shared stack and move into
// exact-size arrays of the arena when their container closes. Allocation follows the text:
// a member right where its name is read, then its value; a scalar's decoded bytes right
// before it; a container's list and the container itself right after its last child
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
    struct TFrame {
        std::size_t ChildStart; // in FChildren (members, for an object)
        bool IsObject;
    };

    TJSONparser(const char* text, const char* begin, const char* end, TJSONarena* arena,
                bool borrow) noexcept
        : FText(text), FPos(begin), FEnd(end), FArena(arena), FBorrow(borrow) {}

    template <class T, class... TArgs> T* Make(TArgs&&... args);
    TJSONbase* Run();
    void SkipSpace() noexcept {
        while (FPos < FEnd && static_cast<unsigned char>(*FPos) < 0x21) {
            ++FPos;
        }
    }
    bool ReadString(const char*& text, std::uint32_t& size);
    TJSONbase* ReadNumber();
    const char* Keep(const char* text, std::size_t size);
    TJSONbase* CloseList();
    TJSONbase* CloseObject();
    // Failure paths only: record why, give nil. Kept out of line and cold, so that the paths
    // of a text that parses stay as tight as they were without the error detail.
    [[gnu::cold, gnu::noinline]] std::nullptr_t Fail(TJSONErrorKind kind, const char* at) noexcept {
        FError.Set(kind, static_cast<std::size_t>(at - FText));
        return nullptr;
    }
    [[gnu::cold, gnu::noinline]] std::nullptr_t FailValue() noexcept;
    [[gnu::cold, gnu::noinline]] std::nullptr_t FailMember() noexcept;

    const char* FText; // the first byte of the text, for offsets
    const char* FPos;
    const char* FEnd;
    TJSONarena* FArena;
    bool FBorrow;
    std::vector<TJSONbase*> FChildren;
    std::vector<TFrame> FFrames;
    TJSONParseError FError;
};
