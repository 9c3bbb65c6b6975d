#pragma once

#include <memory>
#include <string>
#include <string_view>

struct TFindOptions {
    std::string Text;
    bool CaseSensitive = false;
    bool Regex = false;
    // Also the nodes a filter or Hide Empty Nodes hid (used by the search, not the matcher).
    bool SearchHidden = false;

    bool operator==(const TFindOptions&) const = default;
};

// Whether one text matches what the user looks for.
//
// Substring: the text contains the sought text; without the case switch both are compared
// with the letters folded as the tree's incremental search folds them (TTreeDisplay::FoldCase).
// Regular expression: Perl syntax, UTF-8, found anywhere in the text unless anchored; without
// the case switch caseless. A pattern that does not compile makes the matcher invalid: Error()
// says why and where, and nothing matches. An empty sought text matches nothing.
//
// A matcher is immutable once made and may be used from any number of threads at once, each
// with a TScratch of its own.
class TFindMatcher {
public:
    explicit TFindMatcher(const TFindOptions& options);
    ~TFindMatcher();
    TFindMatcher(const TFindMatcher&) = delete;
    TFindMatcher& operator=(const TFindMatcher&) = delete;

    // What one thread needs to match: buffers that grow to the longest text seen.
    class TScratch {
    public:
        explicit TScratch(const TFindMatcher& matcher);
        ~TScratch();
        TScratch(const TScratch&) = delete;
        TScratch& operator=(const TScratch&) = delete;

    private:
        friend class TFindMatcher;
        std::string FFolded;
        void* FMatchData = nullptr; // pcre2_match_data_8
    };

    bool Valid() const { return FError.empty(); }
    // "missing closing parenthesis at offset 3" (English, from the regular-expression library).
    const std::string& Error() const { return FError; }
    const TFindOptions& Options() const { return FOptions; }
    // True when there is something to look for and the pattern compiled.
    bool Searches() const { return Valid() && !FOptions.Text.empty(); }

    bool Matches(std::string_view text, TScratch& scratch) const;

private:
    bool MatchesRegex(std::string_view text, TScratch& scratch) const;

    TFindOptions FOptions;
    std::string FNeedle; // the sought text, folded without the case switch
    std::string FError;
    void* FCode = nullptr;    // pcre2_code_8
    void* FContext = nullptr; // pcre2_match_context_8
};

// `text` with every character folded by TTreeDisplay::FoldCase, appended to `out` (which is
// cleared first). Bytes that start no UTF-8 character are kept as they are.
void FoldText(std::string_view text, std::string& out);
