#include "json/TJSONParseError.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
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

namespace {

// The bytes that start a character (all but UTF-8 continuation bytes, 0x80 to 0xBF: as signed
// bytes, the ones below -64), sixteen at a time, into the bytes of accumulators (a match is
// -1) that take two a round, summed before a byte could overflow.
std::size_t Characters(const char* p, std::size_t n) noexcept {
    const __m128i below = _mm_set1_epi8(-64);
    const auto continuations = [p, below](std::size_t at) {
        return _mm_cmplt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), below);
    };
    std::size_t count = 0;
    std::size_t i = 0;
    while (n - i >= 64) {
        __m128i a = _mm_setzero_si128();
        __m128i b = _mm_setzero_si128();
        for (std::size_t k = 0; k < 127 && n - i >= 64; ++k, i += 64) {
            a = _mm_sub_epi8(a, continuations(i));
            b = _mm_sub_epi8(b, continuations(i + 16));
            a = _mm_sub_epi8(a, continuations(i + 32));
            b = _mm_sub_epi8(b, continuations(i + 48));
        }
        const __m128i zero = _mm_setzero_si128();
        const __m128i sums = _mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero));
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
    for (; i < n; ++i) {
        count += (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80 ? 1 : 0;
    }
    return n - count;
}

} // namespace

bool TJSONParseError::TLocator::ScanLineFeeds(std::string_view text, std::size_t end) noexcept {
    const char* const p = text.data();
    // A CR up to `end`, or at `end` itself, where it would pair with a line feed before it.
    const std::size_t reach = end < text.size() ? end + 1 : end;
    if (std::memchr(p + FNext, '\r', reach - FNext)) {
        return false;
    }
    // The line feeds counted sixteen bytes at a time, in the bytes of accumulators (a match
    // is -1) that take two a round, summed before a byte could overflow.
    const __m128i lf = _mm_set1_epi8('\n');
    const auto load = [p](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    };
    std::size_t lines = 0;
    std::size_t i = FNext;
    while (end - i >= 64) {
        __m128i a = _mm_setzero_si128();
        __m128i b = _mm_setzero_si128();
        for (std::size_t k = 0; k < 127 && end - i >= 64; ++k, i += 64) {
            a = _mm_sub_epi8(a, _mm_cmpeq_epi8(load(i), lf));
            b = _mm_sub_epi8(b, _mm_cmpeq_epi8(load(i + 16), lf));
            a = _mm_sub_epi8(a, _mm_cmpeq_epi8(load(i + 32), lf));
            b = _mm_sub_epi8(b, _mm_cmpeq_epi8(load(i + 48), lf));
        }
        const __m128i zero = _mm_setzero_si128();
        const __m128i sums = _mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero));
        lines += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
    for (; i < end; ++i) {
        lines += p[i] == '\n' ? 1 : 0;
    }
    if (lines) {
        FLine += lines;
        FLineStart = static_cast<std::size_t>(
                         static_cast<const char*>(memrchr(p + FNext, '\n', end - FNext)) - p) +
                     1;
    }
    FNext = end;
    return true;
}

void TJSONParseError::TLocator::Scan(std::string_view text, std::size_t end) noexcept {
    // Most texts break lines with LF alone: then one pass counts them.
    if (FNext >= end || ScanLineFeeds(text, end)) {
        return;
    }
    const char* const begin = text.data();
    // Line breaks are rare next to other bytes: find each with memchr, and look for the other
    // kind again only once the scan has passed the one found, so that a text of many lines of
    // one kind is still read once.
    const char* lf = nullptr;
    const char* cr = nullptr;
    for (std::size_t i = FNext; i < end;) {
        if (!lf || lf < begin + i) {
            lf = static_cast<const char*>(std::memchr(begin + i, '\n', end - i));
            lf = lf ? lf : begin + end;
        }
        if (!cr || cr < begin + i) {
            cr = static_cast<const char*>(std::memchr(begin + i, '\r', end - i));
            cr = cr ? cr : begin + end;
        }
        const char* hit = std::min(lf, cr);
        if (hit == begin + end) {
            break;
        }
        std::size_t at = static_cast<std::size_t>(hit - begin);
        // A pair of LF and CR, either way round, is one break.
        if (at + 1 < text.size() && text[at + 1] != text[at] &&
            (text[at + 1] == '\n' || text[at + 1] == '\r')) {
            ++at;
        }
        ++FLine;
        FLineStart = at + 1;
        FNext = at + 1;
        i = at + 1;
    }
    if (FNext < end) {
        FNext = end;
    }
}

void TJSONParseError::TLocator::Skip(std::string_view text, std::size_t done) noexcept {
    done = done < text.size() ? done : text.size();
    if (done <= FDone) {
        return;
    }
    const std::size_t lineBefore = FLineStart;
    Scan(text, done);
    if (FLineStart != lineBefore) {
        FChars = 0;
    }
    const std::size_t from = FLineStart > FDone ? FLineStart : FDone;
    if (from < done) {
        FChars += Characters(text.data() + from, done - from);
    }
    FDone = done;
}

void TJSONParseError::TLocator::Locate(TJSONParseError& error,
                                       std::string_view text) const noexcept {
    TLocator rest = *this;
    std::size_t end = error.Offset < text.size() ? error.Offset : text.size();
    end = end > FDone ? end : FDone;
    rest.Scan(text, end);
    std::size_t column = 1;
    std::size_t from = rest.FLineStart;
    if (from < FDone) {
        column += FChars;
        from = FDone;
    }
    if (from < end) {
        column += Characters(text.data() + from, end - from);
    }
    error.Line = rest.FLine;
    error.Column = column;
}

void TJSONParseError::Locate(std::string_view text) noexcept {
    TLocator().Locate(*this, text);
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
