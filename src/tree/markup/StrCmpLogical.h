#pragma once

#include <string_view>

// Natural ("logical") order of two UTF-8 texts, as a file manager sorts names: negative when a
// sorts before b, zero when equal, positive after. It allocates nothing.
//
// First level, decided at the first difference:
//  - a run of ASCII digits is one number and compares with another run by value, at any length
//    ("file9" < "file10"; leading zeros do not count here);
//  - character classes order as: spaces and control characters < punctuation and symbols <
//    numbers < letters; within a class by the code below;
//  - letters compare without case; the accented Latin letters (Latin-1 and Latin Extended-A,
//    Lithuanian among them) compare as their base letter ("a" = "ą" < "b"); other letters
//    (Greek, Cyrillic, ...) compare by their case-folded code point, after the Latin ones;
//  - a text that is a prefix of the other sorts first.
// Only when that finds no difference, the second level breaks the tie at the first difference
// of the case-folded texts, code point by code point: unaccented before accented ("a" < "á"),
// and more leading zeros before fewer ("01" < "1"). Letter case alone never makes a difference:
// texts that differ only in case compare equal. Bytes that are not valid UTF-8 sort after all
// characters, by byte value.
int StrCmpLogicalW(std::string_view a, std::string_view b);
