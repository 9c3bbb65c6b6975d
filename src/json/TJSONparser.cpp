#include "json/TJSONparser.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "json/TJSON.h"
#include "json/TJSONarena.h"
#include "json/TJSONboolean.h"
#include "json/TJSONlist.h"
#include "json/TJSONnull.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobject.h"
#include "json/TJSONobjectmethod.h"
#include "json/TJSONstring.h"
#include "json/TJSONtext.h"

namespace {

constexpr std::size_t kMaxCount =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

inline bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// True when one of the eight bytes is a double quote, a backslash or has its top bit set.
inline bool HasSpecialByte(std::uint64_t word) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t quote = word ^ (ones * '"');
    const std::uint64_t slash = word ^ (ones * '\\');
    return (((quote - ones) & ~quote) | ((slash - ones) & ~slash) | word) & highs;
}

// The decimal exponent of the leading digit of a number that long double cannot hold: below
// zero it underflowed, else it overflowed. `p` is after the sign.
bool IsUnderflow(const char* p, const char* end) {
    long long lead = 0; // exponent of the first non-zero digit relative to the decimal point
    bool found = false;
    const char* q = p;
    for (; q < end && IsDigit(*q); ++q) {
        if (!found && *q != '0') {
            found = true;
            lead = q - p;
        }
    }
    const long long intDigits = q - p;
    if (found) {
        lead = intDigits - lead - 1;
    }
    if (q < end && *q == '.') {
        ++q;
        for (const char* f = q; q < end && IsDigit(*q); ++q) {
            if (!found && *q != '0') {
                found = true;
                lead = -(q - f) - 1;
            }
        }
    }
    long long exponent = 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-')) {
            negative = *q == '-';
            ++q;
        }
        for (; q < end && IsDigit(*q); ++q) {
            if (exponent < 1000000000000LL) {
                exponent = exponent * 10 + (*q - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    return lead + exponent < 0;
}

} // namespace

template <class T, class... TArgs> T* TJSONparser::Make(TArgs&&... args) {
    static_assert(sizeof(T) < TJSONarena::kBigBlock);
    return ::new (FArena->Allocate(sizeof(T), alignof(T))) T(std::forward<TArgs>(args)...);
}

TJSONbase* TJSONparser::Parse(const char* begin, const char* end, TJSONarena* arena, bool borrow) {
    if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) {
        begin += 3;
    }
    TJSONparser parser(begin, end, arena, borrow);
    return parser.Run();
}

const char* TJSONparser::Keep(const char* text, std::size_t size) {
    if (FBorrow || size == 0) {
        return size == 0 ? nullptr : text;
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
    bool ascii = true;
    for (;;) {
        while (FEnd - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (HasSpecialByte(word)) {
                break;
            }
            p += 8;
        }
        if (p == FEnd) {
            return false;
        }
        const char c = *p;
        if (c == '"') {
            break;
        }
        if (c == '\\') {
            // The escaped byte is passed over; a string cut off here has no closing quote.
            if (FEnd - p <= 2) {
                return false;
            }
            escaped = true;
            p += 2;
        } else {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
            }
            ++p;
        }
    }
    const std::size_t rawSize = static_cast<std::size_t>(p - raw);
    if (rawSize > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    FPos = p + 1;
    if (!escaped && (ascii || TJSONtext::IsShortestUTF8(raw, rawSize))) {
        text = Keep(raw, rawSize);
        size = static_cast<std::uint32_t>(rawSize);
        return true;
    }
    std::string_view bytes(raw, rawSize);
    if (escaped) {
        if (!TJSONtext::EscapeStep(bytes, FScratch)) {
            return false; // bad digits in a \u escape fail the whole document
        }
        bytes = FScratch;
    }
    if (bytes.empty()) {
        text = nullptr;
        size = 0;
        return true;
    }
    char* out = FArena->AllocateText(bytes.size());
    std::ptrdiff_t decoded = TJSONtext::Decode(bytes, out);
    if (decoded < 0) {
        decoded = 0; // not valid UTF-8: the string is empty, the document still parses
    }
    FArena->Shrink(out, bytes.size(), static_cast<std::size_t>(decoded));
    text = decoded == 0 ? nullptr : out;
    size = static_cast<std::uint32_t>(decoded);
    return true;
}

TJSONbase* TJSONparser::ReadNumber() {
    const char* start = FPos;
    const char* p = FPos;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        if (p == FEnd) {
            return nullptr;
        }
    }
    const char* digits = p;
    std::uint64_t mantissa = 0;
    while (p < FEnd && IsDigit(*p)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    const std::size_t intDigits = static_cast<std::size_t>(p - digits);
    if (intDigits == 0) {
        return nullptr;
    }
    bool simple = intDigits <= 19;
    if (p < FEnd && *p == '.') {
        const char* fraction = ++p;
        while (p < FEnd && IsDigit(*p)) {
            ++p;
        }
        if (p == fraction) {
            return nullptr;
        }
        simple = false;
    }
    if (p < FEnd && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < FEnd && (*p == '+' || *p == '-')) {
            ++p;
        }
        const char* exponent = p;
        while (p < FEnd && IsDigit(*p)) {
            ++p;
        }
        if (p == exponent) {
            return nullptr;
        }
        simple = false;
    }
    double value;
    bool extended = false;
    if (simple) {
        // Up to 19 digits fit 64 bits, and the conversion to double rounds correctly.
        value = static_cast<double>(mantissa);
        if (negative) {
            value = -value;
        }
    } else {
        const char* from = *start == '+' ? start + 1 : start;
        const auto result = std::from_chars(from, p, value);
        if (result.ec == std::errc::result_out_of_range) {
            long double wide = 0;
            const auto wideResult = std::from_chars(from, p, wide);
            if (wideResult.ec == std::errc()) {
                value = static_cast<double>(wide);
                extended = true;
            } else if (IsUnderflow(digits, p)) {
                value = negative ? -0.0 : 0.0;
            } else {
                return nullptr; // beyond long double: a conversion error fails the document
            }
        } else if (result.ec != std::errc() || result.ptr != p) {
            return nullptr;
        }
    }
    const std::size_t size = static_cast<std::size_t>(p - start);
    FPos = p;
    return Make<TJSONnumber>(TJSONbase::TArenaTag{}, value, Keep(start, size),
                             static_cast<std::uint32_t>(size), extended);
}

TJSONbase* TJSONparser::CloseList() {
    const TFrame frame = FFrames.back();
    FFrames.pop_back();
    const std::size_t count = FChildren.size() - frame.ChildStart;
    if (count > kMaxCount) {
        return nullptr;
    }
    TJSONbase** items = nullptr;
    if (count) {
        items = static_cast<TJSONbase**>(
            FArena->Allocate(count * sizeof(TJSONbase*), alignof(TJSONbase*)));
        std::memcpy(items, FChildren.data() + frame.ChildStart, count * sizeof(TJSONbase*));
    }
    FChildren.resize(frame.ChildStart);
    return Make<TJSONlist>(TJSONbase::TArenaTag{}, items, static_cast<std::uint32_t>(count));
}

TJSONbase* TJSONparser::CloseObject() {
    const TFrame frame = FFrames.back();
    FFrames.pop_back();
    const std::size_t count = FChildren.size() - frame.ChildStart;
    if (count > kMaxCount) {
        return nullptr;
    }
    TJSONbase** items = nullptr;
    if (count) {
        items = static_cast<TJSONbase**>(
            FArena->Allocate(count * sizeof(TJSONbase*), alignof(TJSONbase*)));
        std::memcpy(items, FChildren.data() + frame.ChildStart, count * sizeof(TJSONbase*));
    }
    FChildren.resize(frame.ChildStart);
    auto* object =
        Make<TJSONobject>(TJSONbase::TArenaTag{}, FArena, items, static_cast<std::uint32_t>(count));
    // Inserting in text order keeps the first of equal names, as adding one by one would.
    object->RebuildIndex();
    return object;
}

TJSONbase* TJSONparser::Run() {
    TJSONbase* value = nullptr;
    const char* name = nullptr;
    std::uint32_t nameSize = 0;

parse_value:
    SkipSpace();
    if (FPos == FEnd) {
        return nullptr;
    }
    switch (*FPos) {
    case 't':
        if (FEnd - FPos < 4 || std::memcmp(FPos, "true", 4) != 0) {
            return nullptr;
        }
        FPos += 4;
        value = Make<TJSONboolean>(TJSONbase::TArenaTag{}, true);
        break;
    case 'f':
        if (FEnd - FPos < 5 || std::memcmp(FPos, "false", 5) != 0) {
            return nullptr;
        }
        FPos += 5;
        value = Make<TJSONboolean>(TJSONbase::TArenaTag{}, false);
        break;
    case 'n':
        if (FEnd - FPos < 4 || std::memcmp(FPos, "null", 4) != 0) {
            return nullptr;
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
            return nullptr;
        }
        FFrames.push_back(TFrame{FChildren.size(), false, nullptr, 0});
        ++FPos;
        goto next_element;
    case '{':
        if (FFrames.size() >= TJSON::kMaxDepth) {
            return nullptr;
        }
        FFrames.push_back(TFrame{FChildren.size(), true, nullptr, 0});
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
        return nullptr;
    }

have_value:
    if (FFrames.empty()) {
        return value;
    }
    if (FFrames.back().IsObject) {
        const TFrame& frame = FFrames.back();
        FChildren.push_back(
            Make<TJSONobjectmethod>(TJSONbase::TArenaTag{}, frame.Name, frame.NameSize, value));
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
    // fall through to the next element

next_element:
    // An element that does not start here could only have failed where "]" is needed, so a
    // failed element fails the array and with it the document.
    SkipSpace();
    if (FPos == FEnd) {
        return nullptr;
    }
    if (*FPos == ']') {
        ++FPos;
        value = CloseList();
        if (!value) {
            return nullptr;
        }
        goto have_value;
    }
    goto parse_value;

next_member:
    SkipSpace();
    if (FPos == FEnd) {
        return nullptr;
    }
    if (*FPos == '}') {
        ++FPos;
        value = CloseObject();
        if (!value) {
            return nullptr;
        }
        goto have_value;
    }
    if (*FPos != '"' || !ReadString(name, nameSize)) {
        return nullptr;
    }
    SkipSpace();
    if (FPos == FEnd || *FPos != ':') {
        return nullptr;
    }
    ++FPos;
    FFrames.back().Name = name;
    FFrames.back().NameSize = nameSize;
    goto parse_value;
}
