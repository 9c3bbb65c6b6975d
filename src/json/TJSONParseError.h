#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Why a text did not parse, and where: the kind of fault and the byte offset of the first byte
// the parser could not accept, counted from the first byte of the text (a byte-order mark
// included). Every parser of the program reports through this type, so a document gives the
// same message whichever path reads it.
enum class TJSONErrorKind : std::uint8_t {
    None,
    Empty,                  // no byte at all, or only a byte-order mark
    UnexpectedEnd,          // the text ends inside a value
    ExpectedValue,          // no value starts here (also a literal not in lower case)
    ExpectedName,           // a member must start with its name in double quotes
    ExpectedColon,          // after a member's name
    ExpectedCommaOrBrace,   // after a member's value
    ExpectedCommaOrBracket, // after an element
    UnclosedString,         // the offset is the opening quote
    BadEscape,              // a \u escape without hexadecimal digits; the offset is the backslash
    BadNumber,              // a sign, "." or exponent without digits after it
    NumberOutOfRange,       // beyond the largest long double; the offset is the number's start
    TooDeep,                // more nested arrays and objects than the parser allows
    TooLarge,               // a string, number or list beyond the sizes the document can hold
    NotObject,              // the document is a value of another kind (the loader's rule)
    OutOfMemory,            // not the text's fault: the load ran out of memory
};

struct TJSONParseError {
    TJSONErrorKind Kind = TJSONErrorKind::None;
    std::size_t Offset = 0;
    // The place of Offset, both from 1: lines end at LF, at CR LF and LF CR, and at a CR on its
    // own; a column counts characters (UTF-8 sequences), not bytes. Filled by Locate.
    std::size_t Line = 0;
    std::size_t Column = 0;

    explicit operator bool() const noexcept { return Kind != TJSONErrorKind::None; }

    // Records the kind and offset; the place is worked out only when the parse has failed.
    void Set(TJSONErrorKind kind, std::size_t offset) noexcept {
        Kind = kind;
        Offset = offset;
    }
    // Fills Line and Column from the text the offset refers to.
    void Locate(std::string_view text) noexcept;

    // Locate for a reader that gives the text's bytes back as it goes: Skip takes in the bytes
    // before `done` (everything from the last Skip on), which may then go, except for the byte
    // at `done` itself, and Locate gives what Locate of the whole text would give. The offset
    // must not lie before the last `done`. `text` always spans the whole text (its beginning
    // may be gone; only bytes from the last `done` on are read).
    class TLocator {
    public:
        void Skip(std::string_view text, std::size_t done) noexcept;
        void Locate(TJSONParseError& error, std::string_view text) const noexcept;

    private:
        // Breaks up to `end` from FNext on; gives where the scan stopped.
        void Scan(std::string_view text, std::size_t end) noexcept;
        // The same where every break up to `end` is a lone LF; false, with nothing changed,
        // where a CR takes part.
        bool ScanLineFeeds(std::string_view text, std::size_t end) noexcept;

        std::size_t FLine = 1;
        std::size_t FLineStart = 0; // the first byte of the current line
        std::size_t FNext = 0;      // where the search for the next break goes on
        std::size_t FDone = 0;      // bytes taken in
        std::size_t FChars = 0;     // characters from FLineStart to FDone, when it lies before
    };

    // The English text of a kind, also its key in the translation catalogue: "expected ',' or
    // '}'". Empty for None.
    static std::string_view What(TJSONErrorKind kind) noexcept;
    // The line shown under "Invalid JSON Format": "expected ',' or '}' at line 3, column 17,
    // byte 42", built from the English texts through `translate` (nullptr: English). The
    // format of the place is "%s at line %d, column %d, byte %d"; Empty, NotObject and
    // OutOfMemory concern the whole text and have no place.
    using TTranslate = std::function<std::string(std::string_view)>;
    std::string Describe(const TTranslate& translate = nullptr) const;
    static constexpr std::string_view kPlaceFormat = "%s at line %d, column %d, byte %d";
};
