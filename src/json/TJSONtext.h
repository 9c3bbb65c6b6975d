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

    // Escape step and decoding of raw string bytes, as the parser applies them. Gives false for
    // a conversion error; invalid UTF-8 gives true and empty text.
    static bool DecodeRaw(std::string_view raw, std::string& out);

    // True when `bytes` is valid shortest-form UTF-8 without surrogates: then its stored form
    // is the bytes themselves.
    static bool IsShortestUTF8(const char* bytes, std::size_t size) noexcept;

    // Code units of a stored-form text (decoded by the same lenient rules; invalid: empty).
    static std::u16string ToUTF16(std::string_view text);
    // Stored form of code units.
    static std::string FromUTF16(std::u16string_view units);
};
