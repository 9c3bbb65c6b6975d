#include "json/TJSONtext.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "json/TAnsiCodePage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define HALVOREN_UTF8_BLOCKS 1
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

// What the byte after a backslash stands for, 0 for an escape outside the table (both bytes
// are dropped) and for "u": one look instead of a jump through a table the processor can
// seldom foresee, escapes of every kind coming in any order.
constexpr auto kEscapes = [] {
    std::array<char, 256> escapes{};
    for (const char c : {'"', '\\', '/', '\''}) {
        escapes[static_cast<unsigned char>(c)] = c;
    }
    escapes['b'] = '\b';
    escapes['f'] = '\f';
    escapes['n'] = '\n';
    escapes['r'] = '\r';
    escapes['t'] = '\t';
    return escapes;
}();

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
        // apart from the input, else (in place) at once. An escape right after another (a run
        // of \u escapes) needs no look.
        std::size_t stretch = 0;
        if (*p != '\\') {
#if defined(__SSE2__)
            if (apart) {
                stretch = CopyStretch(p, end, o);
            } else
#endif
            {
                const void* found = std::memchr(p, '\\', static_cast<std::size_t>(end - p));
                stretch =
                    static_cast<std::size_t>((found ? static_cast<const char*>(found) : end) - p);
                std::memmove(o, p, stretch);
            }
        }
        p += stretch;
        o += stretch;
        if (p == end || end - p < 2) {
            break; // a backslash with nothing after it has nothing to escape
        }
        const char e = p[1];
        p += 2;
        if (e == 'u' && end - p >= 4) {
            // The common \u escape, its four digits at once.
            const int d0 = HexDigit(static_cast<unsigned char>(p[0]));
            const int d1 = HexDigit(static_cast<unsigned char>(p[1]));
            const int d2 = HexDigit(static_cast<unsigned char>(p[2]));
            const int d3 = HexDigit(static_cast<unsigned char>(p[3]));
            if ((d0 | d1 | d2 | d3) < 0) {
                return -1;
            }
            const auto code = static_cast<std::uint32_t>(d0 << 12 | d1 << 8 | d2 << 4 | d3);
            p += 4;
            surrogate |= (code & 0xF800) == 0xD800;
            o = PutUnit(code, o);
            continue;
        }
        if (const char plain = kEscapes[static_cast<unsigned char>(e)]) {
            *o++ = plain;
            continue;
        }
        if (e == 'u') {
            // What remains of the string, fewer than four bytes, as the digits.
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
        }
        // Any other escape outside the table drops both bytes.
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

namespace {

// Byte by byte, skipping ASCII a word at a time.
bool IsShortestUTF8Bytes(const unsigned char* s, std::size_t size) noexcept {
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
            const std::uint64_t top = word & 0x8080808080808080ull;
            if (top == 0) {
                i += 8;
                continue;
            }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // On to the first byte from 0x80 on (the lowest byte of the word comes first).
            i += static_cast<unsigned>(__builtin_ctzll(top)) / 8;
#endif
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

#if defined(HALVOREN_UTF8_BLOCKS)
// Sixteen bytes at a time, each byte judged with the one before it by three table lookups
// (Keiser and Lemire's method): the first byte's high and low half and the second byte's high
// half each select the rules of RFC 3629 the pair may break, and the pair breaks one when all
// three select it. A continuation byte that must be a sequence's third or fourth is checked
// against the lead two or three bytes back.
constexpr unsigned char kTooShort = 1 << 0;     // a lead, then no continuation
constexpr unsigned char kTooLong = 1 << 1;      // ASCII, then a continuation
constexpr unsigned char kOverlong3 = 1 << 2;    // E0 80..9F
constexpr unsigned char kTooLarge = 1 << 3;     // F4 90..BF, F5..FF 90..BF
constexpr unsigned char kSurrogate = 1 << 4;    // ED A0..BF
constexpr unsigned char kOverlong2 = 1 << 5;    // C0..C1, then a continuation
constexpr unsigned char kTooLarge1000 = 1 << 6; // F5..FF 80..8F
constexpr unsigned char kOverlong4 = 1 << 6;    // F0 80..8F
constexpr unsigned char kTwoConts = 1 << 7;     // a continuation, then another
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoConts;

// The bytes from `bytes` + 16 - n on, moved to the front, zeros behind them: an index from
// here on picks the lanes of a shuffle.
constexpr auto kTailLanes = [] {
    std::array<unsigned char, 32> lanes{};
    for (int i = 0; i < 32; ++i) {
        lanes[i] = i < 16 ? static_cast<unsigned char>(i) : 0x80;
    }
    return lanes;
}();

[[gnu::target("ssse3")]] inline __m128i Lookup(__m128i nibbles, __m128i table) noexcept {
    return _mm_shuffle_epi8(table, nibbles);
}

// The rules the sixteen bytes `input` break, with `previous` the sixteen before them.
[[gnu::target("ssse3")]] inline __m128i BlockErrors(__m128i input, __m128i previous) noexcept {
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i firstHighTable =
        _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                      kTooLong, kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2,
                      kTooShort, kTooShort | kOverlong3 | kSurrogate,
                      static_cast<char>(kTooShort | kTooLarge | kTooLarge1000 | kOverlong4));
    const __m128i firstLowTable =
        _mm_setr_epi8(static_cast<char>(kCarry | kOverlong3 | kOverlong2 | kOverlong4),
                      static_cast<char>(kCarry | kOverlong2), static_cast<char>(kCarry),
                      static_cast<char>(kCarry), static_cast<char>(kCarry | kTooLarge),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000 | kSurrogate),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
                      static_cast<char>(kCarry | kTooLarge | kTooLarge1000));
    const __m128i secondHighTable = _mm_setr_epi8(
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
        static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 |
                          kOverlong4),
        static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge),
        static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge),
        static_cast<char>(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge), kTooShort,
        kTooShort, kTooShort, kTooShort);
    const __m128i before1 = _mm_alignr_epi8(input, previous, 15);
    const __m128i pairs = _mm_and_si128(
        _mm_and_si128(Lookup(_mm_and_si128(_mm_srli_epi16(before1, 4), low), firstHighTable),
                      Lookup(_mm_and_si128(before1, low), firstLowTable)),
        Lookup(_mm_and_si128(_mm_srli_epi16(input, 4), low), secondHighTable));
    // A byte two after a lead from E0 on, or three after one from F0 on, must continue it.
    const __m128i before2 = _mm_alignr_epi8(input, previous, 14);
    const __m128i before3 = _mm_alignr_epi8(input, previous, 13);
    const __m128i third = _mm_subs_epu8(before2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(before3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i mustContinue =
        _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    return _mm_xor_si128(mustContinue, pairs);
}

// Nonzero where the last bytes of `input` start a sequence that needs bytes after them.
[[gnu::target("ssse3")]] inline __m128i Unfinished(__m128i input) noexcept {
    const __m128i limits = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                         static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1),
                                         static_cast<char>(0xC0 - 1));
    return _mm_subs_epu8(input, limits);
}

// At least 16 bytes.
[[gnu::target("ssse3")]] bool IsShortestUTF8Blocks(const unsigned char* s,
                                                   std::size_t size) noexcept {
    __m128i previous = _mm_setzero_si128();
    __m128i unfinished = _mm_setzero_si128();
    __m128i errors = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(input) == 0) {
            // ASCII: only a sequence left open by the bytes before can be wrong.
            errors = _mm_or_si128(errors, unfinished);
            unfinished = _mm_setzero_si128();
        } else {
            errors = _mm_or_si128(errors, BlockErrors(input, previous));
            unfinished = Unfinished(input);
        }
        previous = input;
    }
    if (i < size) {
        // The last bytes, loaded with those before them and moved to the front.
        const std::size_t rest = size - i;
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + size - 16));
        const __m128i input = _mm_shuffle_epi8(
            last, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTailLanes.data() + 16 - rest)));
        errors = _mm_or_si128(errors, BlockErrors(input, previous));
        unfinished = Unfinished(input);
    }
    errors = _mm_or_si128(errors, unfinished);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) == 0xFFFF;
}

bool HasBlockInstructions() noexcept {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif

} // namespace

bool TJSONtext::IsShortestUTF8(const char* bytes, std::size_t size) noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
#if defined(HALVOREN_UTF8_BLOCKS)
    if (size >= 16 && HasBlockInstructions()) {
        return IsShortestUTF8Blocks(s, size);
    }
#endif
    return IsShortestUTF8Bytes(s, size);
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
