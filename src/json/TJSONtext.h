#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text rules of JSON strings and member names.
//
// Stored form ("the UTF-8 form of code units"): a sequence of UTF-16 code units is kept as
// UTF-8 where every surrogate pair is one 4-byte sequence and every other unit, a lone
// surrogate included, is its 1-3 byte form. ToUTF16 and FromUTF16 convert between the two
// exactly; for text that is valid UTF-8 the stored form is the text itself.
class TJSONtext {
public:
    // Writes `code` as 1-4 UTF-8 bytes into `out` (room for 4) and gives the count: below 0x80
    // one byte, below 0x800 two, below 0x10000 three, up to 0x1FFFFF four; 0 above that.
    static int Code2Utf(std::uint32_t code, char* out) noexcept;

    // The escape step over the raw bytes between the quotes, into `out` (cleared first).
    // Gives false when a \u escape has no valid hexadecimal digits (a conversion error).
    static bool EscapeStep(std::string_view raw, std::string& out);
    // The same into `out` (room for raw.size(): the result is never longer); gives the length,
    // or -1 for a conversion error.
    static std::ptrdiff_t EscapeInto(std::string_view raw, char* out) noexcept;

    // Decodes `bytes` by the lenient UTF-8 rules into code units and writes them in the stored
    // form to `out` (room for bytes.size(): the result is never longer; `out` may be
    // bytes.data() itself). Gives the length, or -1 when the bytes are invalid by those rules
    // (the string is then empty).
    static std::ptrdiff_t Decode(std::string_view bytes, char* out) noexcept;

    // The string rule every parser applies to the raw bytes between a string's quotes (member
    // names included). When the raw bytes are well-formed UTF-8 (IsShortestUTF8; escapes are
    // ASCII and do not count), the escape step and then the decoding above, exactly. Otherwise
    // the string was not written as UTF-8 and is read as Windows-1252 (TAnsiCodePage): each
    // byte from 0x80 on is the character of that code page, then the escape step applies as
    // before. So a file saved in ANSI reads back, and 0x85 0x85 is two ellipses, never one
    // character of a lenient two-byte reading. Writes the stored form into `out` (room for
    // DecodedRoom(raw.size()) bytes, not overlapping `raw`) and gives its length, or -1 for a
    // conversion error (a \u escape without hexadecimal digits; see BadEscapeOffset).
    // `wellFormed` is IsShortestUTF8(raw), which the caller often knows already.
    static std::ptrdiff_t DecodeString(std::string_view raw, bool wellFormed, char* out) noexcept;
    static constexpr std::size_t DecodedRoom(std::size_t rawSize) noexcept { return 3 * rawSize; }
    // The same rule for raw bytes that hold a backslash, with room for only raw.size() bytes
    // in `out`, for a parser that has not tested the bytes yet: the escapes are undone first,
    // and a result that is well-formed UTF-8 proves the raw bytes were (an escape's bytes never
    // complete or absorb a raw sequence), so the common case costs no extra pass. Gives the
    // length, -1 for a conversion error, or -2 when the raw bytes are not UTF-8: then call
    // DecodeString(raw, false, ...) with DecodedRoom. `ascii` may tell that no byte of `raw`
    // is from 0x80 on, which spares the check of the result where no \u escape is a surrogate.
    static std::ptrdiff_t DecodeEscaped(std::string_view raw, bool ascii, char* out) noexcept;
    // The same into a string. Gives false for a conversion error (`out` is then empty).
    static bool DecodeRaw(std::string_view raw, std::string& out);
    // Windows-1252 bytes as UTF-8 into `out` (room for 3 x bytes.size(); ASCII stays as it is);
    // gives the length.
    static std::size_t FromWindows1252(std::string_view bytes, char* out) noexcept;
    // The offset in `raw` of the backslash of the first \u escape that the escape step refuses;
    // raw.size() when there is none.
    static std::size_t BadEscapeOffset(std::string_view raw) noexcept;

    // True when `bytes` is well-formed UTF-8 by RFC 3629 (shortest forms, no surrogates,
    // nothing above U+10FFFF): then its stored form is the bytes themselves.
    static bool IsShortestUTF8(const char* bytes, std::size_t size) noexcept;

    // Code units of a stored-form text (decoded by the same lenient rules; invalid: empty).
    static std::u16string ToUTF16(std::string_view text);
    // Stored form of code units.
    static std::string FromUTF16(std::u16string_view units);
};
