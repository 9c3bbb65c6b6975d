#include "json/TJSONparser.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "json/TJSON.h"
#include "json/TJSONarena.h"
#include "json/TJSONboolean.h"
#include "json/TJSONlist.h"
#include "json/TJSONnull.h"
#include "json/TJSONnumber.h"
#include "json/TJSONnumberScan.h"
#include "json/TJSONobject.h"
#include "json/TJSONobjectmethod.h"
#include "json/TJSONstring.h"
#include "json/TJSONtext.h"

namespace {

constexpr std::size_t kMaxCount =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

inline bool IsDigit(char c) noexcept {
    return static_cast<unsigned char>(c - '0') < 10;
}

// Flags, in the top bit of each byte, the bytes that are a double quote or a backslash. The
// lowest flag is exact (higher ones may be false alarms).
inline std::uint64_t QuoteOrBackslash(std::uint64_t word) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t quote = word ^ (ones * '"');
    const std::uint64_t slash = word ^ (ones * '\\');
    return (((quote - ones) & ~quote) | ((slash - ones) & ~slash)) & highs;
}

} // namespace

template <class T, class... TArgs> T* TJSONparser::Make(TArgs&&... args) {
    static_assert(sizeof(T) < TJSONarena::kBigBlock);
    return ::new (FArena->Allocate(sizeof(T), alignof(T))) T(std::forward<TArgs>(args)...);
}

TJSONbase* TJSONparser::Parse(const char* begin, const char* end, TJSONarena* arena, bool borrow,
                              TJSONParseError* error) {
    const char* text = begin;
    if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) {
        begin += 3;
    }
    TJSONparser parser(text, begin, end, arena, borrow);
    if (begin == end) {
        parser.Fail(TJSONErrorKind::Empty, begin);
    }
    TJSONbase* root = begin == end ? nullptr : parser.Run();
    if (error) {
        *error = root ? TJSONParseError{} : parser.FError;
    }
    return root;
}

std::nullptr_t TJSONparser::FailValue() noexcept {
    if (FPos == FEnd) {
        return Fail(TJSONErrorKind::UnexpectedEnd, FPos);
    }
    // Inside an array, right after an element (no comma between), a "]" or "," was the thing
    // to write; commas being optional, a value would have done too.
    if (!FFrames.empty() && !FFrames.back().IsObject) {
        const char* p = FPos;
        while (p > FText && static_cast<unsigned char>(p[-1]) < 0x21) {
            --p;
        }
        if (p > FText && p[-1] != ',' && p[-1] != '[') {
            return Fail(TJSONErrorKind::ExpectedCommaOrBracket, FPos);
        }
    }
    return Fail(TJSONErrorKind::ExpectedValue, FPos);
}

std::nullptr_t TJSONparser::FailMember() noexcept {
    if (FPos == FEnd) {
        return Fail(TJSONErrorKind::UnexpectedEnd, FPos);
    }
    const char* p = FPos;
    while (p > FText && static_cast<unsigned char>(p[-1]) < 0x21) {
        --p;
    }
    if (p > FText && p[-1] != ',' && p[-1] != '{') {
        return Fail(TJSONErrorKind::ExpectedCommaOrBrace, FPos);
    }
    return Fail(TJSONErrorKind::ExpectedName, FPos);
}

const char* TJSONparser::Keep(const char* text, std::size_t size) {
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

bool TJSONparser::ReadString(const char*& text, std::uint32_t& size) {
    // FPos is at the opening quote.
    const char* raw = FPos + 1;
    const char* p = raw;
    bool escaped = false;
    std::uint64_t high = 0; // top bits of every byte passed over
    for (;;) {
        while (FEnd - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t special = QuoteOrBackslash(word);
            if (special) {
                const unsigned skip = static_cast<unsigned>(__builtin_ctzll(special)) >> 3;
                high |= word & ((std::uint64_t(1) << (8 * skip)) - 1);
                p += skip;
                break;
            }
            high |= word;
            p += 8;
        }
        if (p == FEnd) {
            Fail(TJSONErrorKind::UnclosedString, FPos);
            return false;
        }
        const char c = *p;
        if (c == '"') {
            break;
        }
        if (c == '\\') {
            // The escaped byte is passed over; a string cut off here has no closing quote.
            if (FEnd - p <= 2) {
                Fail(TJSONErrorKind::UnclosedString, FPos);
                return false;
            }
            escaped = true;
            high |= static_cast<unsigned char>(p[1]);
            p += 2;
        } else {
            high |= static_cast<unsigned char>(c);
            ++p;
        }
    }
    const std::size_t rawSize = static_cast<std::size_t>(p - raw);
    if (rawSize > std::numeric_limits<std::uint32_t>::max()) {
        Fail(TJSONErrorKind::TooLarge, FPos);
        return false;
    }
    const bool ascii = (high & 0x8080808080808080ull) == 0;
    if (!escaped && (ascii || TJSONtext::IsShortestUTF8(raw, rawSize))) {
        FPos = p + 1;
        text = Keep(raw, rawSize);
        size = static_cast<std::uint32_t>(rawSize);
        return true;
    }
    text = nullptr;
    size = 0;
    const std::string_view bytes(raw, rawSize);
    std::size_t room = rawSize;
    char* out = FArena->AllocateText(room);
    std::ptrdiff_t length = escaped ? TJSONtext::DecodeEscaped(bytes, out) : -2;
    if (length == -2) {
        // Not UTF-8: read as Windows-1252, up to 3 bytes for each.
        FArena->Shrink(out, room, 0);
        room = TJSONtext::DecodedRoom(rawSize);
        out = FArena->AllocateText(room);
        length = TJSONtext::DecodeString(bytes, false, out);
    }
    if (length < 0) {
        FArena->Shrink(out, room, 0);
        // Bad digits in a \u escape fail the whole document.
        Fail(TJSONErrorKind::BadEscape, raw + TJSONtext::BadEscapeOffset(bytes));
        return false;
    }
    FPos = p + 1;
    const std::size_t kept = static_cast<std::size_t>(length);
    FArena->Shrink(out, room, kept);
    if (kept) {
        if (kept > std::numeric_limits<std::uint32_t>::max()) {
            Fail(TJSONErrorKind::TooLarge, raw - 1);
            return false;
        }
        text = out;
        size = static_cast<std::uint32_t>(kept);
    }
    return true;
}

TJSONbase* TJSONparser::ReadNumber() {
    // The value is read from the text when it is asked for; here only its form and range.
    TJSONnumberScan scan;
    if (!scan.Read(FPos, FEnd)) {
        return Fail(scan.Error, scan.ErrorAt);
    }
    const char* start = FPos;
    const std::size_t size = static_cast<std::size_t>(scan.End - start);
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        return Fail(TJSONErrorKind::TooLarge, start);
    }
    FPos = scan.End;
    return Make<TJSONnumber>(TJSONbase::TArenaTag{}, Keep(start, size),
                             static_cast<std::uint32_t>(size), scan.Wide, scan.Plain);
}

TJSONbase* TJSONparser::CloseList() {
    const std::size_t first = FFrames.back().ChildStart;
    FFrames.pop_back();
    const std::size_t count = FChildren.size() - first;
    if (count > kMaxCount) {
        return nullptr;
    }
    TJSONbase** items = nullptr;
    if (count) {
        items = static_cast<TJSONbase**>(
            FArena->Allocate(count * sizeof(TJSONbase*), alignof(TJSONbase*)));
        std::memcpy(items, FChildren.data() + first, count * sizeof(TJSONbase*));
    }
    FChildren.resize(first);
    return Make<TJSONlist>(TJSONbase::TArenaTag{}, items, static_cast<std::uint32_t>(count));
}

TJSONbase* TJSONparser::CloseObject() {
    const std::size_t first = FFrames.back().ChildStart;
    FFrames.pop_back();
    const std::size_t count = FChildren.size() - first;
    if (count > kMaxCount) {
        return nullptr;
    }
    TJSONbase** items = nullptr;
    if (count) {
        items = static_cast<TJSONbase**>(
            FArena->Allocate(count * sizeof(TJSONbase*), alignof(TJSONbase*)));
        std::memcpy(items, FChildren.data() + first, count * sizeof(TJSONbase*));
    }
    FChildren.resize(first);
    // The name index is built on the first lookup by name, which a tree load never makes.
    return Make<TJSONobject>(TJSONbase::TArenaTag{}, items, static_cast<std::uint32_t>(count));
}

TJSONbase* TJSONparser::Run() {
    TJSONbase* value = nullptr;

parse_value:
    SkipSpace();
    if (FPos == FEnd) {
        return Fail(TJSONErrorKind::UnexpectedEnd, FPos);
    }
    switch (*FPos) {
    case 't':
        if (FEnd - FPos < 4 || std::memcmp(FPos, "true", 4) != 0) {
            return Fail(TJSONErrorKind::ExpectedValue, FPos);
        }
        FPos += 4;
        value = Make<TJSONboolean>(TJSONbase::TArenaTag{}, true);
        break;
    case 'f':
        if (FEnd - FPos < 5 || std::memcmp(FPos, "false", 5) != 0) {
            return Fail(TJSONErrorKind::ExpectedValue, FPos);
        }
        FPos += 5;
        value = Make<TJSONboolean>(TJSONbase::TArenaTag{}, false);
        break;
    case 'n':
        if (FEnd - FPos < 4 || std::memcmp(FPos, "null", 4) != 0) {
            return Fail(TJSONErrorKind::ExpectedValue, FPos);
        }
        FPos += 4;
        value = Make<TJSONnull>(TJSONbase::TArenaTag{});
        break;
    case '"': {
        const char* text;
        std::uint32_t size;
        if (!ReadString(text, size)) {
            return nullptr;
        }
        value = Make<TJSONstring>(TJSONbase::TArenaTag{}, text, size);
        break;
    }
    case '[':
        if (FFrames.size() >= TJSON::kMaxDepth) {
            return Fail(TJSONErrorKind::TooDeep, FPos);
        }
        FFrames.push_back(TFrame{FChildren.size(), false});
        ++FPos;
        goto next_element;
    case '{':
        if (FFrames.size() >= TJSON::kMaxDepth) {
            return Fail(TJSONErrorKind::TooDeep, FPos);
        }
        FFrames.push_back(TFrame{FChildren.size(), true});
        ++FPos;
        goto next_member;
    default:
        if (*FPos == '+' || *FPos == '-' || IsDigit(*FPos)) {
            value = ReadNumber();
            if (!value) {
                return nullptr;
            }
            break;
        }
        return FailValue();
    }

have_value:
    if (FFrames.empty()) {
        return value;
    }
    if (FFrames.back().IsObject) {
        static_cast<TJSONobjectmethod*>(FChildren.back())->FMemberValue = value;
        SkipSpace();
        if (FPos < FEnd && *FPos == ',') {
            ++FPos;
        }
        goto next_member;
    }
    FChildren.push_back(value);
    SkipSpace();
    if (FPos < FEnd && *FPos == ',') {
        ++FPos;
    }
    // on to the next element

next_element:
    // An element that does not start here could only have failed where "]" is needed, so a
    // failed element fails the array and with it the document.
    SkipSpace();
    if (FPos == FEnd) {
        return Fail(TJSONErrorKind::UnexpectedEnd, FPos);
    }
    if (*FPos == ']') {
        ++FPos;
        value = CloseList();
        if (!value) {
            return Fail(TJSONErrorKind::TooLarge, FPos - 1);
        }
        goto have_value;
    }
    goto parse_value;

next_member:
    SkipSpace();
    if (FPos == FEnd) {
        return Fail(TJSONErrorKind::UnexpectedEnd, FPos);
    }
    if (*FPos == '}') {
        ++FPos;
        value = CloseObject();
        if (!value) {
            return Fail(TJSONErrorKind::TooLarge, FPos - 1);
        }
        goto have_value;
    }
    {
        const char* name = nullptr;
        std::uint32_t nameSize = 0;
        if (*FPos != '"') {
            return FailMember();
        }
        if (!ReadString(name, nameSize)) {
            return nullptr;
        }
        SkipSpace();
        if (FPos == FEnd) {
            return Fail(TJSONErrorKind::UnexpectedEnd, FPos);
        }
        if (*FPos != ':') {
            return Fail(TJSONErrorKind::ExpectedColon, FPos);
        }
        ++FPos;
        // Made here, so that the member lies right before its value: a reader that goes
        // through the members then finds each value on the next bytes.
        FChildren.push_back(
            Make<TJSONobjectmethod>(TJSONbase::TArenaTag{}, name, nameSize, nullptr));
    }
    goto parse_value;
}
