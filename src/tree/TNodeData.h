#pragma once

#include "json/TJSONValueKind.h"

#include <cstdint>
#include <string_view>

// A node's number in a TNodeStore. 0 is "no node"; it is also the invisible root whose children
// are the top-level nodes, so "the parent of a top-level node" and "no parent" read the same.
using TNodeId = std::uint32_t;
inline constexpr TNodeId kNoNode = 0;

// The columns a focus can sit in.
inline constexpr int kColumnNone = -1;
inline constexpr int kColumnName = 0;
inline constexpr int kColumnValue = 1;

// The record every node carries. The texts are UTF-8 and point into the store that handed the
// record out: they stay valid until that node's text is changed or the store is cleared.
// A new node's record is zero-filled: empty texts, NodeType 0, Shown 0.
struct TNodeData {
    std::string_view Name;
    std::string_view Value;
    std::uint8_t NodeType = jsBase; // a TJSONValueKind
    std::uint8_t Shown = 0;         // 1 when the field list lets the node be shown

    bool operator==(const TNodeData&) const = default;
};
