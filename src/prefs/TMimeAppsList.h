#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text of a mimeapps.list, changed one desktop id at a time. Every line the change does not
// concern — other groups, other keys, other programs' ids, comments, lines that do not parse —
// stays exactly as it was, so that removing an id gives back the text from before it was added.
class TMimeAppsList {
public:
    static constexpr std::string_view kDefaultApplications = "Default Applications";
    static constexpr std::string_view kAddedAssociations = "Added Associations";

    explicit TMimeAppsList(std::string_view text);

    // The ids listed for `key` in the first group named `group`, in their order.
    std::vector<std::string> Get(std::string_view group, std::string_view key) const;
    // Puts `id` first in the list of `key`, once; adds the key and the group where missing.
    void Prepend(std::string_view group, std::string_view key, std::string_view id);
    // Takes `id` out of the list of `key` in every group of that name; a line left with no id
    // goes, and a group left with no line goes too. True when anything changed.
    bool Remove(std::string_view group, std::string_view key, std::string_view id);

    std::string Text() const;

private:
    struct TLine {
        std::string Text;
        std::string Group; // the group the line belongs to; empty before the first group
        bool IsHeader = false;
    };
    // The key of an entry line, or empty for a header, a comment or a line without "=".
    static std::string_view KeyOf(const TLine& line);
    static std::vector<std::string> Ids(std::string_view value);
    // The line with its list replaced, keeping everything up to the list as it was written.
    static std::string Rewritten(std::string_view line, const std::vector<std::string>& ids);

    // After a removal at `next`: drops the group there when nothing but blank lines is left in it.
    std::vector<TLine>::iterator DropIfEmptied(std::vector<TLine>::iterator next);

    std::vector<TLine> FLines;
    bool FEndsWithNewline = true;
};
