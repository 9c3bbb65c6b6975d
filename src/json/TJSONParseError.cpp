#include "json/TJSONParseError.h"

#include <algorithm>
#include <cstring>

namespace {

// `format` with its "%s" and then its "%d"s replaced in order.
std::string Fill(std::string_view format, std::string_view what, const std::size_t* numbers,
                 std::size_t count) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char c = format[i + 1];
            if (c == 's' || c == 'S') {
                out += what;
                ++i;
                continue;
            }
            if ((c == 'd' || c == 'D') && next < count) {
                out += std::to_string(numbers[next++]);
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

} // namespace

void TJSONParseError::Locate(std::string_view text) noexcept {
    const std::size_t end = Offset < text.size() ? Offset : text.size();
    const char* const begin = text.data();
    std::size_t line = 1;
    std::size_t lineStart = 0;
    // Line breaks are rare next to other bytes: find each with memchr.
    for (std::size_t i = 0; i < end;) {
        const void* lf = std::memchr(begin + i, '\n', end - i);
        const void* cr = std::memchr(begin + i, '\r', end - i);
        if (!lf && !cr) {
            break;
        }
        const char* hit =
            !lf   ? static_cast<const char*>(cr)
            : !cr ? static_cast<const char*>(lf)
                  : std::min(static_cast<const char*>(lf), static_cast<const char*>(cr));
        std::size_t at = static_cast<std::size_t>(hit - begin);
        // A pair of LF and CR, either way round, is one break.
        if (at + 1 < text.size() && text[at + 1] != text[at] &&
            (text[at + 1] == '\n' || text[at + 1] == '\r')) {
            ++at;
        }
        ++line;
        lineStart = at + 1;
        i = at + 1;
    }
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < end; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    Line = line;
    Column = column;
}

std::string_view TJSONParseError::What(TJSONErrorKind kind) noexcept {
    switch (kind) {
    case TJSONErrorKind::None:
        return {};
    case TJSONErrorKind::Empty:
        return "the text is empty";
    case TJSONErrorKind::UnexpectedEnd:
        return "unexpected end of the text";
    case TJSONErrorKind::ExpectedValue:
        return "expected a value";
    case TJSONErrorKind::ExpectedName:
        return "expected a member name in double quotes or '}'";
    case TJSONErrorKind::ExpectedColon:
        return "expected ':'";
    case TJSONErrorKind::ExpectedCommaOrBrace:
        return "expected ',' or '}'";
    case TJSONErrorKind::ExpectedCommaOrBracket:
        return "expected ',' or ']'";
    case TJSONErrorKind::UnclosedString:
        return "string without its closing '\"'";
    case TJSONErrorKind::BadEscape:
        return "expected four hexadecimal digits after \\u";
    case TJSONErrorKind::BadNumber:
        return "expected a digit";
    case TJSONErrorKind::NumberOutOfRange:
        return "number out of range";
    case TJSONErrorKind::TooDeep:
        return "arrays and objects nested too deep";
    case TJSONErrorKind::TooLarge:
        return "value too large";
    case TJSONErrorKind::NotObject:
        return "expected an object at the top level";
    case TJSONErrorKind::OutOfMemory:
        return "not enough memory";
    }
    return {};
}

std::string TJSONParseError::Describe(const TTranslate& translate) const {
    const auto tr = [&](std::string_view english) {
        return translate ? translate(english) : std::string(english);
    };
    const std::string what = tr(What(Kind));
    // These are about the whole text, not a place in it.
    if (Kind == TJSONErrorKind::Empty || Kind == TJSONErrorKind::None ||
        Kind == TJSONErrorKind::OutOfMemory || Kind == TJSONErrorKind::NotObject) {
        return what;
    }
    const std::size_t numbers[] = {Line, Column, Offset};
    return Fill(tr(kPlaceFormat), what, numbers, 3);
}
