#pragma once

#include "tree/TNodeData.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TNodeStore;

// Convert To: the six target types by menu index, their pictures, which of them a node is
// offered, and what converting does to a node's value.
class TTypeConversion {
public:
    // The captions by menu index (not translated).
    static constexpr std::array<std::string_view, 6> JSONTypeCaptions = {
        "Null", "Boolean", "Number", "String", "Array", "Object"};
    static constexpr int kMenuCount = static_cast<int>(JSONTypeCaptions.size());

    // The type code of a menu index (jsBase for an index out of range).
    static std::uint8_t GetJSONConvertType(int index);
    // The picture of a menu index; TTreeDisplay::kNoImage for Array, Object and out of range.
    static int GetImageIndexByNodeType(int index);
    // The menu indexes offered for the focused node: Array and Object for a node with children,
    // Null, Boolean, Number and String otherwise.
    static std::vector<int> MenuIndexes(bool hasChildren);

    // True when `text` is a decimal number other than zero: blanks around it, a sign, digits
    // with an optional "." fraction, an optional exponent; no thousands separators, no "inf",
    // "nan" or hexadecimal forms. A number too large or too small for a double does not read.
    static bool ReadsAsNonZeroNumber(std::string_view text);

    // The value a node of type `oldType` holding `value` gets when converted to `newType`:
    // its own type keeps the value; Number keeps a value that reads as a non-zero number and
    // gives "0" otherwise; Boolean keeps "true" or "false" in any case (written in lower case)
    // and gives "false" otherwise; Null gives "null"; String, Array and Object keep the value.
    static std::string ConvertedValue(std::uint8_t oldType, std::string_view value,
                                      std::uint8_t newType);

    // Converts one node to the type of the menu index. Name, shown flag and children stay; the
    // value text is only written when it changes, so a kept number keeps its original text.
    static void ConvertNodeDataType(TNodeStore& store, TNodeId node, int index);
};
