#pragma once

#include "tree/TNodeData.h"
#include "tree/markup/TColor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TNodeStore;

// What the tree's cells show of one node: its record and its place in the tree.
struct TDisplayNode {
    std::string_view Name;
    std::string_view Value;
    std::uint8_t NodeType = jsBase;
    std::uint32_t ChildCount = 0; // all children, hidden ones included
    int Level = 0;
    std::uint32_t SiblingIndex = 0;

    bool HasChildren() const { return ChildCount != 0; }
};

// The display rules of the main tree: cell texts, icons, level colours, the markup of the Name
// cell, comparison for sorting and the incremental-search match. Nothing here is stored; every
// answer is computed from the node when a cell asks, and none of them walks siblings or the tree.
class TTreeDisplay {
public:
    // The node types by their names, TTreeDisplay::jsObject and so on: the same enumerators.
    using enum TJSONValueKind;

    // Image positions of the type icons; kNoImage for a node without one.
    static constexpr int kNoImage = -1;
    static constexpr int kImageBoolean = 68;
    static constexpr int kImageNull = 69;
    static constexpr int kImageString = 70;
    static constexpr int kImageNumber = 71;

    // The most characters a cell lays out, measures or paints of one text: more than the widest
    // screen shows, so a value of many megabytes costs what a short one does.
    static constexpr std::size_t kCellChars = 1000;
    // The most characters a tooltip shows of one text.
    static constexpr std::size_t kToolTipChars = 4000;

    // What a single-line cell shows of a stored text: the text before its first line break
    // (CR or LF), at most `maxChars` characters of it. `cut` says whether anything was left out.
    static std::string_view FirstLine(std::string_view text, std::size_t maxChars, bool& cut);
    // At most `maxChars` characters of `text` (line breaks kept), with an ellipsis when it is
    // longer.
    static std::string Excerpt(std::string_view text, std::size_t maxChars);

    // The node as the rules read it. The texts point into the store (see TNodeData).
    static TDisplayNode Read(const TNodeStore& store, TNodeId node);

    // The cell text (UTF-8). Name column: a named node, or a non-empty array, in double quotes;
    // otherwise a space and the sibling index. Value column: empty for a node with children, a
    // non-empty string in double quotes, anything else as stored.
    static std::string vtJSONGetText(const TDisplayNode& node, int column);
    // The cell text as a single-line cell shows it: vtJSONGetText of the FirstLine of the name
    // or value (kCellChars), with an ellipsis where that was cut, inside the quotes.
    static std::string ShownText(const TDisplayNode& node, int column);
    // The cell's tooltip: the Excerpt of vtJSONGetText (kToolTipChars), line breaks kept; it
    // reads no further into the texts than that.
    static std::string ToolTipText(const TDisplayNode& node, int column);

    // The type icon of a type code (kNoImage for arrays, objects and unknown codes).
    static int GetImageIndexByNodeType(std::uint8_t nodeType);
    // The Name column (and no column) shows the type icon; the Value column none.
    static int vtJSONGetImageIndex(const TDisplayNode& node, int column);

    // The background of a level: mint for multiples of 5, then blue (4), grey (3), rose (2),
    // yellow for the rest; the first rule that fits decides.
    static TColor LevelColor(int level);
    // The fill of a cell: only Name cells of nodes without children have one.
    static std::optional<TColor> vtJSONBeforeCellPaint(const TDisplayNode& node, int column);

    // The marked-up text the Name cell is drawn from. `childsParent` marks the node whose
    // children were last selected with Select Childs (drawn red). The name goes in as text
    // (ShownText, see AppendLiteralText): only the program's own patterns are markup.
    static std::string NameMarkup(const TDisplayNode& node, bool childsParent);

    // The stored text incremental search compares with: the name for the Name column, the
    // value for the Value column, empty for any other column.
    static std::string_view SearchText(const TDisplayNode& node, int focusedColumn);
    // 0 when the node's text and the typed text agree, without regard to case, over the length
    // of the shorter one (so an empty text matches at once); 1 otherwise. Lengths count
    // characters, not bytes.
    static int vtJSONIncrementalSearch(std::string_view nodeText, std::string_view typed);

    // Natural order of two siblings by their stored names (Name column or none) or value
    // texts (Value column).
    static int vtJSONCompareNodes(const TNodeStore& store, TNodeId a, TNodeId b, int column);

    // The case-insensitive form of one character: ASCII, Latin-1, Latin Extended-A, Greek and
    // Cyrillic capitals become small letters; everything else stays.
    static char32_t FoldCase(char32_t c);
};
