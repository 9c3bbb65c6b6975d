/*
 * Turns a node's record into what a tree cell shows and into the comparisons for sorting and
 * searching. Read gathers a TDisplayNode from the store, and most rules work on that snapshot
 * alone. The quoting rules sit in vtJSONGetText; ShownText and ToolTipText shorten the name and
 * value first and then call it, and NameMarkup wraps the result of ShownText. No state is kept
 * between calls, but a snapshot's texts are views, so it must not outlive the stored texts.
 */
#include "tree/TTreeDisplay.h"

#include "tree/TNodeStore.h"
#include "tree/markup/DrawHTML.h"
#include "tree/markup/StrCmpLogical.h"
#include "tree/markup/Utf8.h"

#include <charconv>

namespace {

void AppendNumber(std::string& out, long long value) {
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room. It writes no terminator, hence the append by range.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
}

constexpr std::string_view kEllipsis = "\xE2\x80\xA6"; // U+2026

// The length in bytes of the first `maxChars` characters of `text` (all of it when shorter).
std::size_t PrefixBytes(std::string_view text, std::size_t maxChars) {
    // Utf8Next moves `i` past one whole character, so the count is in characters and the result
    // falls between two of them.
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < maxChars; ++chars) {
        Utf8Next(text, i);
    }
    return i;
}

} // namespace

std::string_view TTreeDisplay::FirstLine(std::string_view text, std::size_t maxChars, bool& cut) {
    // Only as far as the characters shown can reach (4 bytes at most each): a value of many
    // megabytes is not searched for its line breaks.
    const std::string_view head = text.substr(0, maxChars * 4);
    const std::string_view line = head.substr(0, head.find_first_of("\r\n"));
    const std::string_view shown = line.substr(0, PrefixBytes(line, maxChars));
    // Measured against the whole text, so a lone trailing line break counts as left out too:
    // "ab\n" shows "ab" with `cut` true.
    cut = shown.size() != text.size();
    return shown;
}

std::string TTreeDisplay::Excerpt(std::string_view text, std::size_t maxChars) {
    const std::size_t bytes = PrefixBytes(text, maxChars);
    std::string out(text.substr(0, bytes));
    if (bytes != text.size()) {
        out += kEllipsis;
    }
    return out;
}

TDisplayNode TTreeDisplay::Read(const TNodeStore& store, TNodeId node) {
    TDisplayNode d;
    d.Name = store.Name(node);
    d.Value = store.Value(node);
    d.NodeType = store.NodeType(node);
    d.ChildCount = store.ChildCount(node);
    d.Level = store.Level(node);
    d.SiblingIndex = store.SiblingIndex(node);
    return d;
}

std::string TTreeDisplay::vtJSONGetText(const TDisplayNode& node, int column) {
    std::string text;
    if (column == kColumnValue) {
        if (node.HasChildren()) {
            return text;
        }
        if (node.NodeType == jsString) {
            if (!node.Value.empty()) {
                AppendQuoted(text, node.Value);
            }
            return text;
        }
        text = node.Value;
        return text;
    }
    // An array is named by its quotes only while it has children; an empty one is shown by
    // its position like an unnamed node.
    const bool quoted = node.NodeType == jsList ? node.HasChildren() : !node.Name.empty();
    // An array with children but no name shows a bare pair of quotes, while an empty array named
    // "a" at index 2 shows a space and 2.
    if (quoted) {
        AppendQuoted(text, node.Name);
    } else {
        text += ' ';
        AppendNumber(text, node.SiblingIndex);
    }
    return text;
}

std::string TTreeDisplay::ShownText(const TDisplayNode& node, int column) {
    TDisplayNode shown = node;
    bool nameCut = false;
    bool valueCut = false;
    shown.Name = FirstLine(node.Name, kCellChars, nameCut);
    shown.Value = FirstLine(node.Value, kCellChars, valueCut);
    std::string text = vtJSONGetText(shown, column);
    const bool cut = column == kColumnValue ? valueCut && !node.HasChildren()
                                            : nameCut && text.size() > 1 && text.front() == '"';
    // The ellipsis goes only where the shortened text is really displayed: not on an index, nor
    // for the value of a node with children. A string value that starts with a line break is
    // shortened to nothing, gets no quotes and shows the ellipsis alone.
    if (cut) {
        // Inside the closing quote when there is one.
        const bool quoted = text.size() > 1 && text.back() == '"';
        text.insert(quoted ? text.size() - 1 : text.size(), kEllipsis);
    }
    return text;
}

std::string TTreeDisplay::ToolTipText(const TDisplayNode& node, int column) {
    // Built from the start of the texts only; one character more than is shown tells that
    // there is more.
    TDisplayNode head = node;
    // For an unquoted value, 4000 characters pass whole and 4001 make Excerpt add its ellipsis.
    // Quotes count towards the limit, so a quoted name is already cut from 3999 characters on.
    head.Name = node.Name.substr(0, PrefixBytes(node.Name, kToolTipChars + 1));
    head.Value = node.Value.substr(0, PrefixBytes(node.Value, kToolTipChars + 1));
    return Excerpt(vtJSONGetText(head, column), kToolTipChars);
}

int TTreeDisplay::GetImageIndexByNodeType(std::uint8_t nodeType) {
    switch (nodeType) {
    case jsNumber:
        return kImageNumber;
    case jsString:
        return kImageString;
    case jsBoolean:
        return kImageBoolean;
    case jsNull:
        return kImageNull;
    default:
        return kNoImage;
    }
}

int TTreeDisplay::vtJSONGetImageIndex(const TDisplayNode& node, int column) {
    if (column == kColumnValue) {
        return kNoImage;
    }
    return GetImageIndexByNodeType(node.NodeType);
}

TColor TTreeDisplay::LevelColor(int level) {
    // The order of the tests matters: level 20 is mint although 4 divides it, 12 is blue and 6 is
    // grey. Level 0 is divisible by everything and so is mint.
    if (level % 5 == 0) {
        return RGBColor(221, 255, 238);
    }
    if (level % 4 == 0) {
        return RGBColor(198, 226, 255);
    }
    if (level % 3 == 0) {
        return RGBColor(232, 232, 232);
    }
    if (level % 2 == 0) {
        return RGBColor(228, 203, 203);
    }
    return RGBColor(255, 255, 185);
}

std::optional<TColor> TTreeDisplay::vtJSONBeforeCellPaint(const TDisplayNode& node, int column) {
    if (column != kColumnName || node.HasChildren()) {
        return std::nullopt;
    }
    return LevelColor(node.Level);
}

std::string TTreeDisplay::NameMarkup(const TDisplayNode& node, bool childsParent) {
    std::string text;
    // Shortened before AppendLiteralText, so the limit counts the name's own characters and the
    // cut cannot land inside the converted form.
    AppendLiteralText(text, ShownText(node, kColumnName));
    std::string out;
    // The fixed patterns of the longest form take 116 bytes, which leaves four for digits; longer
    // numbers merely make the string grow.
    out.reserve(text.size() + 120);
    if (!node.HasChildren()) {
        out += "<font-color=clGrayText>";
        AppendNumber(out, node.Level);
        out += ".</font-color>";
        out += text;
        return out;
    }
    out += "<font-color=clGrayText>(";
    AppendNumber(out, node.Level);
    // The mark changes only the colour: the space after the level stays as in every other row.
    if (childsParent) {
        out += ")</font-color> <B><font-color=clRed>";
        out += text;
        out += ":</font-color></B> ";
    } else {
        out += ")</font-color> <B>";
        out += text;
        out += ":</B> ";
    }
    // Any type other than jsObject gets square brackets here once it has children.
    out += node.NodeType == jsObject ? "{}" : "[]";
    out += " <font-color=clBlue>(";
    AppendNumber(out, node.ChildCount);
    out += ")</font-color>";
    return out;
}

std::string_view TTreeDisplay::SearchText(const TDisplayNode& node, int focusedColumn) {
    switch (focusedColumn) {
    case kColumnName:
        return node.Name;
    case kColumnValue:
        return node.Value;
    default:
        return {};
    }
}

int TTreeDisplay::vtJSONIncrementalSearch(std::string_view nodeText, std::string_view typed) {
    std::size_t i = 0;
    std::size_t k = 0;
    // Typed "ab" matches "Abc", and typed "abc" also matches a node whose text is just "A".
    while (i < nodeText.size() && k < typed.size()) {
        if (FoldCase(Utf8Next(nodeText, i)) != FoldCase(Utf8Next(typed, k))) {
            return 1;
        }
    }
    return 0;
}

// Works on the full stored texts, not on cell texts: an unnamed node sorts by its empty name, not
// by the index it displays.
int TTreeDisplay::vtJSONCompareNodes(const TNodeStore& store, TNodeId a, TNodeId b, int column) {
    if (column == kColumnValue) {
        return StrCmpLogicalW(store.Value(a), store.Value(b));
    }
    return StrCmpLogicalW(store.Name(a), store.Name(b));
}

char32_t TTreeDisplay::FoldCase(char32_t c) {
    if (c < 0x80) {
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    }
    // 0xD7 is the multiplication sign; adding 0x20 would make it equal to the division sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 0x20;
    }
    if (c >= 0x100 && c <= 0x17F) {
        // Capital and small letters alternate here; the run 0x139-0x148 and the run from 0x179
        // start on an odd code point, the rest on an even one.
        if (c == 0x178) {
            return 0xFF;
        }
        // These have no partner one code point up. Without the exception the parity rule would
        // turn 0x130 into 0x131, 0x138 into 0x139 and 0x17F into 0x180.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) {
            return c;
        }
        // 0x141 is odd and inside the run, so it becomes 0x142; 0x160 is even and outside it, so
        // it becomes 0x161, which itself stays.
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || c >= 0x179;
        const bool capital = oddCapitals ? (c & 1) != 0 : (c & 1) == 0;
        return capital ? c + 1 : c;
    }
    // 0x3A2 is unassigned; shifting it would give 0x3C2, the final sigma.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
        return c + 0x20;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20;
    }
    // This Cyrillic block lies 0x50 below its small letters, not 0x20: 0x401 becomes 0x451,
    // whereas 0x410 above becomes 0x430.
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    return c;
}
