#pragma once

#include "tree/TNodeData.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TNodeStore;
struct TDisplayNode;

// The rules of editing the tree in place and of the nodes the Add commands make. The view only
// hands over the text of an accepted edit; what it stores is decided here.
class TTreeEditing {
public:
    // A Name cell may always be edited; a Value cell only on a node without children.
    static bool vtJSONEditing(const TNodeStore& store, TNodeId node, int column);

    // The text the editor opens with: the cell's displayed text (a name in double quotes, a
    // space and the index for an array element, a string value in double quotes, other values
    // as stored). A double quote inside the quotes of a text that is dequoted when accepted is
    // doubled, so that accepting it after any change keeps the rest of the text.
    static std::string EditorText(const TNodeStore& store, TNodeId node, int column);
    static std::string EditorText(const TDisplayNode& node, int column);

    // A text that begins with a double quote is read up to the next double quote that is not
    // doubled ("" inside stands for one); the rest after it is dropped. A text without a
    // leading quote, or one whose quoted part is empty, is taken as typed. A quote that is
    // never closed takes everything after it.
    static std::string Dequote(std::string_view text);

    // What an accepted text stores: the dequoted text for a Name; for a string's Value empty
    // stays empty and anything else is dequoted; any other Value is taken exactly as typed.
    static std::string StoredText(std::uint8_t nodeType, int column, std::string_view text);

    // Stores an accepted edit in the node's name or value; the type never changes. False when
    // the cell may not be edited or the node already holds that text (nothing is touched then,
    // so a number keeps its original text).
    static bool vtJSONNewText(TNodeStore& store, TNodeId node, int column, std::string_view text);

    // Add Parent: a new node right after the focused node, or the last top-level node when none
    // is focused; an array. Add Child: a new last child of the focused node (of the top level
    // when none is focused); a string. Both have empty texts and count as shown.
    static TNodeId AddParent(TNodeStore& store);
    static TNodeId AddChild(TNodeStore& store);

    // The selected nodes that have no selected ancestor, in tree order: what Delete Node removes.
    static std::vector<TNodeId> SelectedRoots(const TNodeStore& store);
};
