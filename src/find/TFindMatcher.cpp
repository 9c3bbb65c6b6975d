/*
 * Decides whether a text contains the sought text or matches a pattern. The constructor does the
 * costly work once, folding the plain text or compiling the pattern; afterwards the matcher is
 * only read, which lets threads share it. Whatever changes during a match lives in the scratch.
 * Plain matching without the case switch folds both sides with FoldText and then compares bytes.
 */
#include "find/TFindMatcher.h"

#include "tree/TTreeDisplay.h"

// Must come before the include: it makes the unsuffixed PCRE2 names stand for the 8-bit functions,
// which take UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>

namespace {

// A bound on the work of one match, so that a pattern that backtracks without end on some
// value gives up on that value instead of hanging the search.
constexpr std::uint32_t kMatchLimit = 1'000'000;

pcre2_code* Code(void* p) {
    return static_cast<pcre2_code*>(p);
}

// Picks the shortest form for the code point: U+0416 is below 0x800 and becomes the bytes D0 96.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Only the two-byte forms fold to anything but themselves (Latin-1, Latin Extended-A, Greek,
// Cyrillic), and they fold to two-byte forms again.
struct TAsciiLower {
    char Lower[256];
    constexpr TAsciiLower() : Lower() {
        for (int c = 0; c < 256; ++c) {
            Lower[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
        }
    }
};
constexpr TAsciiLower kAsciiLower;

} // namespace

void FoldText(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            out += kAsciiLower.Lower[b];
            ++p;
            continue;
        }
        // The length is tested before `p[1]` is read, so a lead byte at the very end is copied as
        // it is. The bytes D0 96 give (0x10 << 6) | 0x16 = 0x416. Longer forms are copied byte by
        // byte below.
        if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            const char32_t c = (static_cast<char32_t>(b & 0x1F) << 6) | (p[1] & 0x3F);
            AppendUtf8(out, TTreeDisplay::FoldCase(c));
            p += 2;
            continue;
        }
        out += static_cast<char>(b);
        ++p;
    }
}

TFindMatcher::TFindMatcher(const TFindOptions& options) : FOptions(options) {
    if (FOptions.Text.empty()) {
        return;
    }
    if (!FOptions.Regex) {
        if (FOptions.CaseSensitive) {
            FNeedle = FOptions.Text;
        } else {
            FoldText(FOptions.Text, FNeedle);
        }
        return;
    }
    // The searched texts may hold broken UTF-8; with the second flag PCRE2 matches around such
    // bytes instead of returning an error.
    std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (!FOptions.CaseSensitive) {
        flags |= PCRE2_CASELESS;
    }
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(FOptions.Text.data()),
                                     FOptions.Text.size(), flags, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        FError = reinterpret_cast<const char*>(message);
        // The offset counts bytes of the pattern, not characters.
        FError += " at offset " + std::to_string(offset);
        return;
    }
    // Without a JIT (an unusual build) the interpreter matches the same, only slower.
    (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    FCode = code;
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    // Without a context matching still works, under the library's default limit.
    if (context) {
        pcre2_set_match_limit(context, kMatchLimit);
    }
    FContext = context;
}

// Both free functions accept null, which is what a plain or failed matcher holds.
TFindMatcher::~TFindMatcher() {
    pcre2_match_context_free(static_cast<pcre2_match_context*>(FContext));
    pcre2_code_free(Code(FCode));
}

TFindMatcher::TScratch::TScratch(const TFindMatcher& matcher) {
    // Sized for the groups of this pattern, so a scratch belongs to the matcher it was made from.
    // For plain matching the pointer stays null.
    if (matcher.FCode) {
        FMatchData = pcre2_match_data_create_from_pattern(Code(matcher.FCode), nullptr);
    }
}

TFindMatcher::TScratch::~TScratch() {
    pcre2_match_data_free(static_cast<pcre2_match_data*>(FMatchData));
}

bool TFindMatcher::Matches(std::string_view text, TScratch& scratch) const {
    if (!Searches()) {
        return false;
    }
    if (FCode) {
        return MatchesRegex(text, scratch);
    }
    if (FOptions.CaseSensitive) {
        return text.find(FNeedle) != std::string_view::npos;
    }
    // Folding keeps the byte length, so a text shorter than the folded needle cannot contain it
    // and need not be folded.
    if (text.size() < FNeedle.size()) {
        return false;
    }
    FoldText(text, scratch.FFolded);
    return std::string_view(scratch.FFolded).find(FNeedle) != std::string_view::npos;
}

bool TFindMatcher::MatchesRegex(std::string_view text, TScratch& scratch) const {
    auto* data = static_cast<pcre2_match_data*>(scratch.FMatchData);
    if (!data) {
        return false;
    }
    // Any failure (no match, the work limit, a JIT stack too small) counts as no match.
    const int rc = pcre2_match(Code(FCode), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               0, 0, data, static_cast<pcre2_match_context*>(FContext));
    // Zero would mean a match with too little room for its groups, so it counts as well.
    return rc >= 0;
}
