#pragma once

#include <string>
#include <string_view>

// One condition of a filter: the text after the level and its dot, FIELD=VALUE, already upper
// cased. It is split at its first "=" into a field part, matched against a scalar's name, and a
// value part, matched against its value; each part is compared by its own rule (see PartOnly).
class TFilterCondition {
public:
    explicit TFilterCondition(std::string text);

    // The condition as typed (after upper-casing), e.g. TITLE="RED PEN".
    const std::string& Text() const { return FText; }

    // True when a scalar with these texts meets the condition. Both texts must already be
    // upper cased the way the filter text is (TAsciiCase).
    bool Matches(std::string_view upperName, std::string_view upperValue) const;

    // Reads one part. A part that begins and ends with a double quote is quoted: it becomes the
    // characters after the opening quote up to the next quote that is not doubled, each doubled
    // quote read as one; when that inner text is empty the part stays as typed, quotes and all.
    // Returns false for a quoted part (compare it exactly), true otherwise (containment).
    static bool PartOnly(std::string& part);

    // One part's rule against one text: exact equality, or containment, where an empty part is
    // never contained in anything.
    static bool PartMatches(std::string_view part, bool containment, std::string_view text);

private:
    std::string FText;
    std::string FField;
    std::string FValue;
    bool FFieldContains = true;
    bool FValueContains = true;
    bool FHasEquals = false;
};
