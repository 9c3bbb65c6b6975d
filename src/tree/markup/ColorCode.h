#pragma once

#include "tree/markup/TColor.h"

#include <optional>
#include <string_view>

// The colour a colour name stands for ("clRed", "clGrayText", "clNone", ...; case does not
// matter), or nothing when the name is not known.
std::optional<TColor> ColorFromName(std::string_view name);

// Reads a colour code of the markup:
//  - empty: black;
//  - starting with "cl" (any case): a colour name; an unknown name fails;
//  - "#RRGGBB": hexadecimal pairs, characters after the sixth ignored; a missing or non-hex
//    pair fails;
//  - otherwise a signed 32-bit integer (decimal, or hexadecimal after "$", "x" or "0x"; leading
//    spaces skipped) that is the colour value itself; text that is no such integer gives black.
// Nothing means the conversion failed and the caller keeps its colour.
std::optional<TColor> ColorCodeToColor(std::string_view text);
