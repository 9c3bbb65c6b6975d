#include "json/TJSONtext.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "json/TAnsiCodePage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline bool IsContinuation(unsigned char b) noexcept {
    return (b & 0xC0) == 0x80;
}

// The value of every byte as a hexadecimal digit, -1 for the bytes that are none.
constexpr auto kHexDigits = [] {
    std::array<signed char, 256> digits{};
    for (int c = 0; c < 256; ++c) {
        digits[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                    : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                    : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                           : -1;
    }
    return digits;
}();

inline int HexDigit(unsigned char c) noexcept {
    return kHexDigits[c];
}

// Code2Utf for the code of a \u escape (below 0x10000), inline.
inline char* PutUnit(std::uint32_t code, char* out) noexcept {
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (code < 0x80) {
        o[0] = static_cast<unsigned char>(code);
        return out + 1;
    }
    if (code < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 + (code >> 6));
        o[1] = static_cast<unsigned char>(0x80 + (code & 0x3F));
        return out + 2;
    }
    o[0] = static_cast<unsigned char>(0xE0 + (code >> 12));
    o[1] = static_cast<unsigned char>(0x80 + ((code >> 6) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 + (code & 0x3F));
    return out + 3;
}

#if defined(__SSE2__)
// Copies the bytes from `p` on to `out` up to the first backslash or `end`, 16 at a time while
// that many are left, the rest one by one, and gives how many it passed. It may write past the
// bytes it passed, but never more bytes than it read.
inline std::size_t CopyStretch(const char* p, const char* end, char* out) noexcept {
    const __m128i slash = _mm_set1_epi8('\\');
    std::size_t done = 0;
    while (end - (p + done) >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), bytes);
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, slash)));
        if (found) {
            return done + static_cast<unsigned>(__builtin_ctz(found));
        }
        done += 16;
    }
    while (p + done < end && p[done] != '\\') {
        out[done] = p[done];
        ++done;
    }
    return done;
}
#endif

// Writes code units in the stored form: a high surrogate waits for the unit after it, and the
// two become one 4-byte sequence when that unit is a low surrogate.
class TUnitWriter {
public:
    explicit TUnitWriter(char* out) noexcept : FOut(out), FBegin(out) {}

    void Unit(std::uint32_t unit) noexcept {
        if (FHigh) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                const std::uint32_t code = 0x10000 + ((FHigh - 0xD800) << 10) + (unit - 0xDC00);
                FOut += TJSONtext::Code2Utf(code, FOut);
                FHigh = 0;
                return;
            }
            FOut += TJSONtext::Code2Utf(FHigh, FOut);
            FHigh = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            FHigh = unit;
            return;
        }
        FOut += TJSONtext::Code2Utf(unit, FOut);
    }
    std::ptrdiff_t Finish() noexcept {
        if (FHigh) {
            FOut += TJSONtext::Code2Utf(FHigh, FOut);
            FHigh = 0;
        }
        return FOut - FBegin;
    }

private:
    char* FOut;
    char* FBegin;
    std::uint32_t FHigh = 0;
};

// The lenient decoding: calls `unit` for every code unit; false for invalid bytes.
template <class TUnit> bool DecodeUnits(const unsigned char* s, std::size_t n, TUnit&& unit) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            unit(lead);
            ++i;
        } else if ((lead & 0x20) == 0) {
            if (n - i < 2 || !IsContinuation(s[i + 1])) {
                return false;
            }
            unit(((lead & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu));
            i += 2;
        } else if (lead < 0xF0) {
            if (n - i < 3 || !IsContinuation(s[i + 1]) || !IsContinuation(s[i + 2])) {
                return false;
            }
            unit(((lead & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu));
            i += 3;
        } else if (lead <= 0xF4) {
            if (n - i < 4 || !IsContinuation(s[i + 1]) || !IsContinuation(s[i + 2]) ||
                !IsContinuation(s[i + 3])) {
                return false;
            }
            const std::uint32_t code = ((lead & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) |
                                       ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            if (code > 0x10FFFF) {
                return false;
            }
            if (code >= 0x10000) {
                unit(0xD800 + ((code - 0x10000) >> 10));
                unit(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                unit(code); // an over-long 4-byte form: the unit it spells
            }
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int TJSONtext::Code2Utf(std::uint32_t code, char* out) noexcept {
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (code < 0x80) {
        o[0] = static_cast<unsigned char>(code);
        return 1;
    }
    if (code < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 + (code >> 6));
        o[1] = static_cast<unsigned char>(0x80 + (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 + (code >> 12));
        o[1] = static_cast<unsigned char>(0x80 + ((code >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 + (code & 0x3F));
        return 3;
    }
    if (code <= 0x1FFFFF) {
        o[0] = static_cast<unsigned char>(0xF0 + (code >> 18));
        o[1] = static_cast<unsigned char>(0x80 + ((code >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 + ((code >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 + (code & 0x3F));
        return 4;
    }
    return 0;
}

namespace {

// EscapeInto, telling whether a \u escape gave a surrogate (the one thing it writes that is no
// UTF-8).
std::ptrdiff_t Unescape(std::string_view raw, char* out, bool& surrogate) noexcept {
    const char* p = raw.data();
    const char* const end = p + raw.size();
    char* o = out;
#if defined(__SSE2__)
    const auto at = reinterpret_cast<std::uintptr_t>(out);
    const auto from = reinterpret_cast<std::uintptr_t>(p);
    const bool apart = at + raw.size() <= from || from + raw.size() <= at;
#endif
    while (p < end) {
        // Copy the stretch up to the next backslash: in looks of 16 bytes where the output lies
        // apart from the input, else (in place) at once.
        std::size_t stretch = 0;
#if defined(__SSE2__)
        if (apart) {
            stretch = CopyStretch(p, end, o);
        } else
#endif
        {
            const void* found = std::memchr(p, '\\', static_cast<std::size_t>(end - p));
            stretch = static_cast<std::size_t>((found ? static_cast<const char*>(found) : end) - p);
            std::memmove(o, p, stretch);
        }
        p += stretch;
        o += stretch;
        if (p == end || end - p < 2) {
            break; // a backslash with nothing after it has nothing to escape
        }
        const char e = p[1];
        p += 2;
        switch (e) {
        case '"':
        case '\\':
        case '/':
        case '\'':
            *o++ = e;
            break;
        case 'b':
            *o++ = '\b';
            break;
        case 'f':
            *o++ = '\f';
            break;
        case 'n':
            *o++ = '\n';
            break;
        case 'r':
            *o++ = '\r';
            break;
        case 't':
            *o++ = '\t';
            break;
        case 'u': {
            // Four hexadecimal digits, or what remains of the string when fewer are left.
            const std::ptrdiff_t take = end - p < 4 ? end - p : 4;
            if (take == 0) {
                return -1;
            }
            std::uint32_t code = 0;
            int bad = 0;
            for (std::ptrdiff_t k = 0; k < take; ++k) {
                const int d = HexDigit(static_cast<unsigned char>(p[k]));
                bad |= d;
                code = code * 16 + static_cast<std::uint32_t>(d);
            }
            if (bad < 0) {
                return -1;
            }
            p += take;
            surrogate |= (code & 0xF800) == 0xD800;
            o = PutUnit(code, o); // at most 3 bytes for the 6 or so it replaces
            break;
        }
        default:
            break; // an escape outside the table drops both bytes
        }
    }
    return o - out;
}

} // namespace

std::ptrdiff_t TJSONtext::EscapeInto(std::string_view raw, char* out) noexcept {
    bool surrogate = false;
    return Unescape(raw, out, surrogate);
}

bool TJSONtext::EscapeStep(std::string_view raw, std::string& out) {
    out.resize(raw.size());
    const std::ptrdiff_t size = EscapeInto(raw, out.data());
    out.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return size >= 0;
}

std::ptrdiff_t TJSONtext::Decode(std::string_view bytes, char* out) noexcept {
    TUnitWriter writer(out);
    const bool valid = DecodeUnits(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size(), [&](std::uint32_t u) { writer.Unit(u); });
    const std::ptrdiff_t size = writer.Finish();
    return valid ? size : -1;
}

std::size_t TJSONtext::FromWindows1252(std::string_view bytes, char* out) noexcept {
    char* o = out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *o++ = c;
        } else {
            o += Code2Utf(TAnsiCodePage::ToUnicode(b), o);
        }
    }
    return static_cast<std::size_t>(o - out);
}

std::ptrdiff_t TJSONtext::DecodeString(std::string_view raw, bool wellFormed, char* out) noexcept {
    std::size_t size;
    if (wellFormed) {
        if (!std::memchr(raw.data(), '\\', raw.size())) {
            std::memcpy(out, raw.data(), raw.size());
            return static_cast<std::ptrdiff_t>(raw.size());
        }
        const std::ptrdiff_t length = EscapeInto(raw, out);
        if (length < 0) {
            return -1;
        }
        size = static_cast<std::size_t>(length);
    } else {
        size = FromWindows1252(raw, out);
        if (std::memchr(out, '\\', size)) {
            const std::ptrdiff_t length = EscapeInto(std::string_view(out, size), out);
            if (length < 0) {
                return -1;
            }
            size = static_cast<std::size_t>(length);
        }
    }
    // Escaped surrogates are the one thing the result may hold that is not UTF-8 already: the
    // decoding joins their pairs (and cannot fail on what the steps above give).
    if (!IsShortestUTF8(out, size)) {
        return Decode(std::string_view(out, size), out);
    }
    return static_cast<std::ptrdiff_t>(size);
}

std::ptrdiff_t TJSONtext::DecodeEscaped(std::string_view raw, bool ascii, char* out) noexcept {
    bool surrogate = false;
    const std::ptrdiff_t length = Unescape(raw, out, surrogate);
    if (length < 0) {
        return -1;
    }
    const auto size = static_cast<std::size_t>(length);
    // From ASCII the escapes give UTF-8 unless one is a surrogate.
    if ((ascii && !surrogate) || IsShortestUTF8(out, size)) {
        return length;
    }
    // Escaped surrogates, or raw bytes that are no UTF-8: only the raw bytes can tell.
    if (IsShortestUTF8(raw.data(), raw.size())) {
        return Decode(std::string_view(out, size), out);
    }
    return -2;
}

bool TJSONtext::DecodeRaw(std::string_view raw, std::string& out) {
    out.resize(DecodedRoom(raw.size()));
    const std::ptrdiff_t size =
        DecodeString(raw, IsShortestUTF8(raw.data(), raw.size()), out.data());
    out.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return size >= 0;
}

std::size_t TJSONtext::BadEscapeOffset(std::string_view raw) noexcept {
    for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
        if (raw[i] != '\\') {
            continue;
        }
        if (raw[i + 1] == 'u') {
            const std::size_t digits = std::min<std::size_t>(4, raw.size() - i - 2);
            bool bad = digits == 0;
            for (std::size_t k = 0; k < digits; ++k) {
                bad = bad || HexDigit(static_cast<unsigned char>(raw[i + 2 + k])) < 0;
            }
            if (bad) {
                return i;
            }
            i += 1 + digits;
        } else {
            ++i; // the escaped byte is passed over
        }
    }
    return raw.size();
}

bool TJSONtext::IsShortestUTF8(const char* bytes, std::size_t size) noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < size) {
        // Skip ASCII many bytes at a time, then check the run of sequences that follows.
#if defined(__SSE2__)
        if (size - i >= 16) {
            const unsigned top = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))));
            if (!top) {
                i += 16;
                continue;
            }
            i += static_cast<unsigned>(__builtin_ctz(top));
        }
#endif
        if (size - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        do {
            const unsigned char lead = s[i];
            if (lead < 0xC2) {
                return false;
            }
            if (lead < 0xE0) {
                if (size - i < 2 || !IsContinuation(s[i + 1])) {
                    return false;
                }
                i += 2;
            } else if (lead < 0xF0) {
                if (size - i < 3 || !IsContinuation(s[i + 1]) || !IsContinuation(s[i + 2]) ||
                    (lead == 0xE0 && s[i + 1] < 0xA0) || (lead == 0xED && s[i + 1] >= 0xA0)) {
                    return false;
                }
                i += 3;
            } else if (lead < 0xF5) {
                if (size - i < 4 || !IsContinuation(s[i + 1]) || !IsContinuation(s[i + 2]) ||
                    !IsContinuation(s[i + 3]) || (lead == 0xF0 && s[i + 1] < 0x90) ||
                    (lead == 0xF4 && s[i + 1] >= 0x90)) {
                    return false;
                }
                i += 4;
            } else {
                return false;
            }
        } while (i < size && s[i] >= 0x80);
    }
    return true;
}

std::u16string TJSONtext::ToUTF16(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    if (!DecodeUnits(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     [&](std::uint32_t u) { units.push_back(static_cast<char16_t>(u)); })) {
        units.clear();
    }
    return units;
}

std::string TJSONtext::FromUTF16(std::u16string_view units) {
    std::string text(units.size() * 3, '\0');
    TUnitWriter writer(text.data());
    for (const char16_t u : units) {
        writer.Unit(u);
    }
    text.resize(static_cast<std::size_t>(writer.Finish()));
    return text;
}
