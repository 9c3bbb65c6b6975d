#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/TJSON.h"
#include "json/TJSONParseError.h"
#include "json/TJSONnumberScan.h"
#include "json/TJSONtext.h"

// The grammar of TJSON, read once for every kind of result: TJSONparser builds the parsed
// values from it, the tree loader the nodes of a document tree. Whatever the result, a text is
// accepted or rejected the same way, with the same error kind at the same offset.
//
// One pass over the bytes with an explicit stack instead of recursion; the sink is told every
// value in text order:
//   using TValue = ...;                 // what a value gives; false only on failure
//   TValue Null(); TValue Boolean(bool value);
//   TValue String(const char* text, std::uint32_t size);   // the stored form, see below
//   TValue Number(const TJSONnumberScan& scan);  // [scan.Begin, scan.End): below 4 GiB
//   std::size_t BeginList(); std::size_t BeginObject();  // a mark, given back at the end
//   TValue EndList(std::size_t mark); TValue EndObject(std::size_t mark);  // false: too many
//   void Name(const char* text, std::uint32_t size);     // a member's, before its value
//   void Element(TValue value); void MemberValue(TValue value);
//   const char* Keep(const char* text, std::size_t size);  // a text as it stands in the input
//   char* TextRoom(std::size_t room, bool name);  // room for a decoded string
//   void TextShrink(char* out, std::size_t room, std::size_t kept, bool name) noexcept;
// The sink may raise std::bad_alloc (or what else its building raises); the reader lets it
// through and is then done. Texts are never empty but may be nil with size 0.
namespace JSONreader {

inline constexpr std::size_t kMaxCount =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// The closing quote of the string whose bytes start at `p`, or `end` when it has none: a
// backslash passes over the byte after it. `escaped` is set when there is a backslash, and
// `high` gets the top bits of the bytes passed over (any says the string is not ASCII).
inline const char* FindStringEnd(const char* p, const char* end, unsigned& high,
                                 bool& escaped) noexcept {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        const auto slashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, slash)));
        const auto top = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        unsigned special = quotes | slashes;
        // Every escape of these 16 bytes is passed over without looking again.
        while (special) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(special));
            if (quotes & (1u << at)) {
                high |= top & ((1u << at) - 1);
                return p + at;
            }
            escaped = true;
            if (at == 15) {
                if (end - p <= 17) {
                    return end;
                }
                high |= static_cast<unsigned>(static_cast<unsigned char>(p[16]) >> 7);
                p += 1; // the escaped byte is the first of the next look
                break;
            }
            special &= ~((4u << at) - 1);
        }
        high |= top;
        p += 16;
    }
#endif
    while (p < end) {
        if (*p == '"') {
            return p;
        }
        if (*p == '\\') {
            escaped = true;
            if (end - p <= 2) {
                return end; // the escaped byte is the last: no closing quote can follow
            }
            high |= static_cast<unsigned char>(p[1]) >> 7;
            p += 2;
            continue;
        }
        high |= static_cast<unsigned char>(*p) >> 7;
        ++p;
    }
    return end;
}

// The first byte from `p` on that is not a blank (every byte below 0x21 is one), or `end`.
inline const char* SkipBlanks(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Unsigned: a byte is a blank when it is its own minimum with 0x20.
        const unsigned blanks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, blank), bytes)));
        if (blanks != 0xFFFF) {
            return p + __builtin_ctz(~blanks);
        }
        p += 16;
    }
#endif
    while (p < end && static_cast<unsigned char>(*p) < 0x21) {
        ++p;
    }
    return p;
}

// What a value's first byte starts, so that one jump takes the reader there.
enum TStart : std::uint8_t { kNoValue, kString, kNumber, kTrue, kFalse, kNull, kList, kObject };
inline constexpr auto kStarts = [] {
    std::array<TStart, 256> starts{};
    starts['"'] = kString;
    starts['+'] = kNumber;
    starts['-'] = kNumber;
    for (int c = '0'; c <= '9'; ++c) {
        starts[c] = kNumber;
    }
    starts['t'] = kTrue;
    starts['f'] = kFalse;
    starts['n'] = kNull;
    starts['['] = kList;
    starts['{'] = kObject;
    return starts;
}();

} // namespace JSONreader

template <class TSink> class TJSONreader {
public:
    using TValue = typename TSink::TValue;

    // Reads [begin, end) into `sink`: its value for the whole text, or a false one on
    // rejection, and then `error` (when given) says why and where (its place not yet located).
    static TValue Read(const char* begin, const char* end, TSink& sink,
                       TJSONParseError* error = nullptr) {
        const char* text = begin;
        if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) {
            begin += 3;
        }
        TJSONreader reader(text, begin, end, sink);
        if (begin == end) {
            reader.Fail(TJSONErrorKind::Empty, begin);
        }
        TValue root = begin == end ? TValue{} : reader.Run();
        if (error) {
            *error = root ? TJSONParseError{} : reader.FError;
        }
        return root;
    }

    // Where the reader is: every byte before it has been read, and only a failure looks back
    // beyond the last value the sink was told.
    const char* Position() const noexcept { return FPos; }

private:
    struct TFrame {
        std::size_t Mark;
        bool IsObject;
    };

    TJSONreader(const char* text, const char* begin, const char* end, TSink& sink) noexcept
        : FText(text), FPos(begin), FEnd(end), FSink(sink) {
        FSink.Attach(this);
    }

    TValue Run();
    // Room for one more open container (its frame at `depth`).
    [[gnu::noinline]] void GrowFrames();
    // The first byte from `p` on that is not a blank. Most values follow their neighbour
    // directly or after one blank; longer runs (a line break and its indent) go to the wider
    // look.
    static const char* Skip(const char* p, const char* end) noexcept {
        if (p < end && static_cast<unsigned char>(*p) < 0x21) {
            ++p;
            if (p < end && static_cast<unsigned char>(*p) < 0x21) {
                p = JSONreader::SkipBlanks(p + 1, end);
            }
        }
        return p;
    }
    // The string whose opening quote is at `pos`; on success `pos` is moved past its closing
    // quote. The common string, plain ASCII, is read inline; any other goes to
    // ReadOtherString with its end found (`p` at the closing quote).
    [[gnu::always_inline]] bool ReadString(const char*& pos, const char*& text, std::uint32_t& size,
                                           bool name);
    [[gnu::noinline]] bool ReadOtherString(const char* raw, const char* p, bool escaped, bool ascii,
                                           const char*& text, std::uint32_t& size, bool name);
    [[gnu::always_inline]] TValue ReadNumber();
    // Failure paths only: record why, give a false value. Kept out of line and cold, so that
    // the paths of a text that parses stay as tight as they were without the error detail.
    [[gnu::cold, gnu::noinline]] TValue Fail(TJSONErrorKind kind, const char* at) noexcept {
        FError.Set(kind, static_cast<std::size_t>(at - FText));
        return TValue{};
    }
    // `depth`: the containers open.
    [[gnu::cold, gnu::noinline]] TValue FailValue(std::size_t depth) noexcept;
    [[gnu::cold, gnu::noinline]] TValue FailMember() noexcept;

    const char* FText; // the first byte of the text, for offsets
    const char* FPos;
    const char* FEnd;
    TSink& FSink;
    // The open containers, the outermost first: a vector's checks on every push and pop cost
    // more than the few containers most texts open.
    std::unique_ptr<TFrame[]> FFrames;
    std::size_t FRoom = 0;
    TJSONParseError FError;
};

template <class TSink>
typename TJSONreader<TSink>::TValue TJSONreader<TSink>::FailValue(std::size_t depth) noexcept {
    if (FPos == FEnd) {
        return Fail(TJSONErrorKind::UnexpectedEnd, FPos);
    }
    // Inside an array, right after an element (no comma between), a "]" or "," was the thing
    // to write; commas being optional, a value would have done too.
    if (depth != 0 && !FFrames[depth - 1].IsObject) {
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

template <class TSink>
typename TJSONreader<TSink>::TValue TJSONreader<TSink>::FailMember() noexcept {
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

template <class TSink>
inline bool TJSONreader<TSink>::ReadString(const char*& pos, const char*& text, std::uint32_t& size,
                                           bool name) {
    const char* raw = pos + 1;
    bool escaped = false;
    unsigned high = 0; // any top bit of the string's bytes
    const char* p = JSONreader::FindStringEnd(raw, FEnd, high, escaped);
    if (p == FEnd) {
        Fail(TJSONErrorKind::UnclosedString, pos);
        return false;
    }
    const std::size_t rawSize = static_cast<std::size_t>(p - raw);
    if (rawSize > std::numeric_limits<std::uint32_t>::max()) {
        Fail(TJSONErrorKind::TooLarge, pos);
        return false;
    }
    if (escaped || high) {
        if (!ReadOtherString(raw, p, escaped, high == 0, text, size, name)) {
            return false;
        }
    } else {
        text = FSink.Keep(raw, rawSize);
        size = static_cast<std::uint32_t>(rawSize);
    }
    pos = p + 1;
    return true;
}

template <class TSink>
bool TJSONreader<TSink>::ReadOtherString(const char* raw, const char* p, bool escaped, bool ascii,
                                         const char*& text, std::uint32_t& size, bool name) {
    const std::size_t rawSize = static_cast<std::size_t>(p - raw);
    if (!escaped && TJSONtext::IsShortestUTF8(raw, rawSize)) {
        text = FSink.Keep(raw, rawSize);
        size = static_cast<std::uint32_t>(rawSize);
        return true;
    }
    text = nullptr;
    size = 0;
    const std::string_view bytes(raw, rawSize);
    std::size_t room = rawSize;
    char* out = FSink.TextRoom(room, name);
    std::ptrdiff_t length = escaped ? TJSONtext::DecodeEscaped(bytes, ascii, out) : -2;
    if (length == -2) {
        // Not UTF-8: read as Windows-1252, up to 3 bytes for each.
        FSink.TextShrink(out, room, 0, name);
        room = TJSONtext::DecodedRoom(rawSize);
        out = FSink.TextRoom(room, name);
        length = TJSONtext::DecodeString(bytes, false, out);
    }
    if (length < 0) {
        FSink.TextShrink(out, room, 0, name);
        // Bad digits in a \u escape fail the whole document.
        Fail(TJSONErrorKind::BadEscape, raw + TJSONtext::BadEscapeOffset(bytes));
        return false;
    }
    const std::size_t kept = static_cast<std::size_t>(length);
    FSink.TextShrink(out, room, kept, name);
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

template <class TSink> inline typename TJSONreader<TSink>::TValue TJSONreader<TSink>::ReadNumber() {
    // The value is read from the text when it is asked for; here only its form and range. The
    // sink gets the scan itself, so that its parts are not looked for again.
    TJSONnumberScan scan;
    if (!scan.Read(FPos, FEnd)) {
        return Fail(scan.Error, scan.ErrorAt);
    }
    if (static_cast<std::size_t>(scan.End - FPos) > std::numeric_limits<std::uint32_t>::max()) {
        return Fail(TJSONErrorKind::TooLarge, FPos);
    }
    FPos = scan.End;
    return FSink.Number(scan);
}

template <class TSink> void TJSONreader<TSink>::GrowFrames() {
    const std::size_t room = FRoom ? 2 * FRoom : 64;
    auto frames = std::make_unique_for_overwrite<TFrame[]>(room);
    std::copy(FFrames.get(), FFrames.get() + FRoom, frames.get());
    FFrames = std::move(frames);
    FRoom = room;
}

template <class TSink> typename TJSONreader<TSink>::TValue TJSONreader<TSink>::Run() {
    // The position, the depth and the kind of the innermost container are kept here, where
    // the sink's calls cannot make them be read again from memory. FPos is brought up to date
    // before the sink is told a value or a container (it may ask for Position) and before the
    // failures that look at it.
    const char* p = FPos;
    const char* const end = FEnd;
    std::size_t depth = 0;
    bool inObject = false;
    TValue value{};

parse_value:
    p = Skip(p, end);
    if (p == end) {
        return Fail(TJSONErrorKind::UnexpectedEnd, p);
    }
    switch (JSONreader::kStarts[static_cast<unsigned char>(*p)]) {
    case JSONreader::kTrue:
        if (end - p < 4 || std::memcmp(p, "true", 4) != 0) {
            return Fail(TJSONErrorKind::ExpectedValue, p);
        }
        p += 4;
        FPos = p;
        value = FSink.Boolean(true);
        break;
    case JSONreader::kFalse:
        if (end - p < 5 || std::memcmp(p, "false", 5) != 0) {
            return Fail(TJSONErrorKind::ExpectedValue, p);
        }
        p += 5;
        FPos = p;
        value = FSink.Boolean(false);
        break;
    case JSONreader::kNull:
        if (end - p < 4 || std::memcmp(p, "null", 4) != 0) {
            return Fail(TJSONErrorKind::ExpectedValue, p);
        }
        p += 4;
        FPos = p;
        value = FSink.Null();
        break;
    case JSONreader::kString: {
        const char* text;
        std::uint32_t size;
        if (!ReadString(p, text, size, false)) {
            return TValue{};
        }
        FPos = p;
        value = FSink.String(text, size);
        break;
    }
    case JSONreader::kList:
        if (depth >= TJSON::kMaxDepth) {
            return Fail(TJSONErrorKind::TooDeep, p);
        }
        ++p;
        FPos = p;
        if (depth == FRoom) {
            GrowFrames();
        }
        FFrames[depth] = TFrame{FSink.BeginList(), false};
        ++depth;
        inObject = false;
        goto next_element;
    case JSONreader::kObject:
        if (depth >= TJSON::kMaxDepth) {
            return Fail(TJSONErrorKind::TooDeep, p);
        }
        ++p;
        FPos = p;
        if (depth == FRoom) {
            GrowFrames();
        }
        FFrames[depth] = TFrame{FSink.BeginObject(), true};
        ++depth;
        inObject = true;
        goto next_member;
    case JSONreader::kNumber:
        FPos = p;
        value = ReadNumber();
        if (!value) {
            return TValue{};
        }
        p = FPos;
        break;
    default:
        FPos = p;
        return FailValue(depth);
    }

have_value:
    if (inObject) {
        FSink.MemberValue(value);
        p = Skip(p, end);
        if (p < end && *p == ',') {
            ++p;
        }
        goto next_member;
    }
    if (depth == 0) {
        FPos = p;
        return value;
    }
    FSink.Element(value);
    p = Skip(p, end);
    if (p < end && *p == ',') {
        ++p;
    }
    // on to the next element

next_element:
    // An element that does not start here could only have failed where "]" is needed, so a
    // failed element fails the array and with it the document.
    p = Skip(p, end);
    if (p == end) {
        return Fail(TJSONErrorKind::UnexpectedEnd, p);
    }
    if (*p == ']') {
        ++p;
        FPos = p;
        --depth;
        const std::size_t mark = FFrames[depth].Mark;
        inObject = depth != 0 && FFrames[depth - 1].IsObject;
        value = FSink.EndList(mark);
        if (!value) {
            return Fail(TJSONErrorKind::TooLarge, p - 1);
        }
        goto have_value;
    }
    goto parse_value;

next_member:
    p = Skip(p, end);
    if (p == end) {
        return Fail(TJSONErrorKind::UnexpectedEnd, p);
    }
    if (*p == '}') {
        ++p;
        FPos = p;
        --depth;
        const std::size_t mark = FFrames[depth].Mark;
        inObject = depth != 0 && FFrames[depth - 1].IsObject;
        value = FSink.EndObject(mark);
        if (!value) {
            return Fail(TJSONErrorKind::TooLarge, p - 1);
        }
        goto have_value;
    }
    {
        const char* name = nullptr;
        std::uint32_t nameSize = 0;
        if (*p != '"') {
            FPos = p;
            return FailMember();
        }
        if (!ReadString(p, name, nameSize, true)) {
            return TValue{};
        }
        p = Skip(p, end);
        if (p == end) {
            return Fail(TJSONErrorKind::UnexpectedEnd, p);
        }
        if (*p != ':') {
            return Fail(TJSONErrorKind::ExpectedColon, p);
        }
        ++p;
        FSink.Name(name, nameSize);
    }
    goto parse_value;
}
