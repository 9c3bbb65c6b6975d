#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TDrawSurface;
struct TDrawRect;

// Draws a UTF-8 text carrying the small tag markup into rect, one character at a time, and
// returns the x position after the last character processed. Tags (case does not matter):
// <B> <I> <U> <S> and their closing forms, <BR>, <FONT-SIZE=n>, <FONT-FAMILY=name>,
// <FONT-COLOR=colour>, <COLOUR=colour> (brush) and their closing forms. Each value tag keeps a
// single saved slot, not a stack: an opening tag saves the value current at that moment and its
// closing tag restores whatever is saved. Lines break between any two characters at rect.Right;
// a character on a line whose bottom reaches rect.Bottom is not drawn, though x still advances.
// Characters below the space take no room. The surface's font and brush are left as the markup
// set them.
//
// Between kLiteralBegin and kLiteralEnd the text is drawn as written: a "<" there is a
// character like any other, not the start of a tag. The program encloses the texts it takes
// from a document (node names) in them, so that only its own patterns are markup; such a text
// must not hold the two characters itself (see AppendLiteralText).
inline constexpr char kLiteralBegin = '\x0E';
inline constexpr char kLiteralEnd = '\x0F';
std::int32_t DrawHTML(const TDrawRect& rect, TDrawSurface& surface, std::string_view text);

// Draws text at (x, y) with the surface's current font and brush, unclipped. In right-to-left
// orientation x first moves right by the text's width plus 1. The pen ends at (x + width, y),
// with x as used for drawing.
void MyTextOutW(TDrawSurface& surface, int x, int y, std::string_view text);

// Appends `text` to `markup` so that it is drawn as written: enclosed in kLiteralBegin and
// kLiteralEnd, without the characters below the space (which are never drawn).
void AppendLiteralText(std::string& markup, std::string_view text);

// Everything after the first "=" of tag, or empty when there is none.
std::string_view GetTagValue(std::string_view tag);

// The closing form of a tag name: "/" followed by the name.
std::string CloseTag(std::string_view name);
