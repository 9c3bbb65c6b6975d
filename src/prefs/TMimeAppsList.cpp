/*
 * Splits the text into lines, each tagged with its group, edits the id list of one key at a time
 * and joins the lines again. The constructor fills FLines; Get, Prepend and Remove find entries by
 * comparing a line's group and its KeyOf; Text gives the result. Ids and Rewritten turn a list
 * into ids and back, and only a line whose ids change goes through Rewritten, so the others keep
 * their exact spelling.
 */
#include "prefs/TMimeAppsList.h"

#include <algorithm>

namespace {

// Counting "\r" as blank lets the header and key tests work on lines that end in CRLF.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

TMimeAppsList::TMimeAppsList(std::string_view text) {
    // Kept apart because the loop below yields the same lines for "a" and "a\n"; Text needs it to
    // end the last line as it was.
    FEndsWithNewline = text.empty() || text.back() == '\n';
    std::string group;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // A line starts out in the group of the nearest header above it; a header then moves
        // itself into the group it opens.
        TLine line{std::string(text.substr(0, end)), group, false};
        const std::string_view trimmed = Trim(line.Text);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            group = std::string(trimmed.substr(1, trimmed.size() - 2));
            line.Group = group;
            line.IsHeader = true;
        }
        FLines.push_back(std::move(line));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// The returned key is a view into line.Text and holds only until that text changes.
std::string_view TMimeAppsList::KeyOf(const TLine& line) {
    if (line.IsHeader)
        return {};
    const std::string_view text = line.Text;
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == '#')
        return {};
    const auto eq = text.find('=');
    return eq == std::string_view::npos ? std::string_view() : Trim(text.substr(0, eq));
}

std::vector<std::string> TMimeAppsList::Ids(std::string_view value) {
    std::vector<std::string> ids;
    while (!value.empty()) {
        const auto end = value.find(';');
        const std::string_view id = Trim(value.substr(0, end));
        if (!id.empty())
            ids.emplace_back(id);
        if (end == std::string_view::npos)
            break;
        value.remove_prefix(end + 1);
    }
    return ids;
}

// Keeps the key, the "=" and the blanks after it, and closes each id with ";": "k = a;b" with the
// ids x, a becomes "k = x;a;".
std::string TMimeAppsList::Rewritten(std::string_view line, const std::vector<std::string>& ids) {
    auto listStart = line.find('=') + 1;
    while (listStart < line.size() && (line[listStart] == ' ' || line[listStart] == '\t'))
        ++listStart;
    std::string text(line.substr(0, listStart));
    for (const std::string& id : ids)
        text += id + ';';
    return text;
}

std::vector<std::string> TMimeAppsList::Get(std::string_view group, std::string_view key) const {
    for (const TLine& line : FLines)
        if (line.Group == group && KeyOf(line) == key)
            return Ids(std::string_view(line.Text).substr(line.Text.find('=') + 1));
    return {};
}

void TMimeAppsList::Prepend(std::string_view group, std::string_view key, std::string_view id) {
    for (TLine& line : FLines) {
        if (line.Group != group || KeyOf(line) != key)
            continue;
        std::vector<std::string> ids =
            Ids(std::string_view(line.Text).substr(line.Text.find('=') + 1));
        if (!ids.empty() && ids.front() == id)
            return; // already first: the line stays as it is written
        // Older copies go first, so the id ends up in the list once: putting "me" into "a;me;b;"
        // gives "me;a;b;".
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        ids.insert(ids.begin(), std::string(id));
        line.Text = Rewritten(line.Text, ids);
        return;
    }
    const TLine entry{std::string(key) + "=" + std::string(id) + ";", std::string(group), false};
    const auto header = std::find_if(FLines.begin(), FLines.end(), [&](const TLine& line) {
        return line.IsHeader && line.Group == group;
    });
    if (header != FLines.end()) {
        // Directly below the header the entry is sure to fall inside the group, whatever follows
        // it.
        FLines.insert(header + 1, entry);
        return;
    }
    // A new group at the end, apart from what is there.
    if (!FLines.empty() && !Trim(FLines.back().Text).empty())
        FLines.push_back({std::string(), FLines.back().Group, false});
    FLines.push_back({"[" + std::string(group) + "]", std::string(group), true});
    FLines.push_back(entry);
    // The last line is now a new one, so the text ends with a newline even where the old one did
    // not.
    FEndsWithNewline = true;
}

bool TMimeAppsList::Remove(std::string_view group, std::string_view key, std::string_view id) {
    bool changed = false;
    for (auto it = FLines.begin(); it != FLines.end();) {
        if (it->Group != group || KeyOf(*it) != key) {
            ++it;
            continue;
        }
        std::vector<std::string> ids =
            Ids(std::string_view(it->Text).substr(it->Text.find('=') + 1));
        const auto before = ids.size();
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        // A line without the id is left alone, even when its list was empty from the start.
        if (ids.size() == before) {
            ++it;
            continue;
        }
        changed = true;
        if (ids.empty()) {
            it = FLines.erase(it);
            // Erasing invalidates the iterator, so the loop goes on from the one DropIfEmptied
            // returns, which is the next line still to be checked.
            it = DropIfEmptied(it);
        } else {
            it->Text = Rewritten(it->Text, ids);
            ++it;
        }
    }
    return changed;
}

std::vector<TMimeAppsList::TLine>::iterator
TMimeAppsList::DropIfEmptied(std::vector<TLine>::iterator next) {
    // The group of the line just removed: its header is the nearest one above `next`.
    auto header = next;
    // Stops one past the nearest header, or at the beginning when the removed line stood before
    // the first group and there is no header to drop.
    while (header != FLines.begin() && !(header - 1)->IsHeader)
        --header;
    if (header == FLines.begin())
        return next;
    --header;
    // Any text counts as content here, so a single comment is enough to keep the group.
    for (auto line = header + 1; line != FLines.end() && !line->IsHeader; ++line)
        if (!Trim(line->Text).empty())
            return next; // the group still holds something
    // A group that held only the removed id goes with it. The last group takes the empty line that
    // set it apart along; another keeps it, as the separator before the group that follows.
    auto last = header + 1;
    while (last != FLines.end() && !last->IsHeader)
        ++last;
    auto first = header;
    // For the lines "[A]", "x=1;", "", "[B]" with B emptied, this moves the start back to the
    // blank line, and "[A]", "x=1;" remain.
    if (last == FLines.end() && first != FLines.begin() && Trim((first - 1)->Text).empty())
        --first;
    // The erase invalidates iterators from the first erased line on, so the position is carried
    // over as an index.
    const auto offset = first - FLines.begin();
    FLines.erase(first, last);
    return FLines.begin() + offset;
}

std::string TMimeAppsList::Text() const {
    std::string text;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        text += FLines[i].Text;
        if (i + 1 < FLines.size() || FEndsWithNewline)
            text += '\n';
    }
    return text;
}
