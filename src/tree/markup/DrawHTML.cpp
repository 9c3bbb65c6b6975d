/*
 * Draws marked-up text in one pass, with the surface itself holding the current font and brush.
 * TMarkupWalk::Run cuts the text into literal markers, tags and characters. A tag is copied in
 * upper case by TakeTag, then ApplyTag changes the surface or moves the pen; a character is
 * measured with the font as it then stands, wrapped if needed and drawn. The saved slots live as
 * long as one walk, so nothing carries over to the next call except what was set on the surface.
 * The free functions at the end help callers build and take apart such markup.
 */
#include "tree/markup/DrawHTML.h"

#include "tree/markup/ColorCode.h"
#include "tree/markup/TDrawSurface.h"
#include "tree/markup/Utf8.h"

#include <charconv>
#include <cstddef>

namespace {

// Font sizes read only decimal, with the spaces before the number skipped.
bool ReadFontSize(std::string_view text, int& size) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    // std::from_chars accepts a "-" but no "+", so the plus is skipped by hand. Without the inner
    // test "+-5" would then be read as -5.
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && text[i] == '-') {
            return false;
        }
    }
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    int value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Stopping before the end fails too, so "12px" is refused, as are an empty text and a number
    // too large for int; size then keeps its value.
    if (ec != std::errc() || end != last) {
        return false;
    }
    size = value;
    return true;
}

// MyTextOutW with the width already measured, so that each character costs one width query.
void TextOutMeasured(TDrawSurface& surface, int x, int y, std::string_view text, int width) {
    if (surface.RightToLeft()) {
        // Only this function's copy of x moves. The walk's own FX goes on counting from the left
        // edge.
        x += width + 1;
    }
    surface.TextOut(x, y, text);
    surface.SetPenPos(x + width, y);
}

// One walk of DrawHTML: the pen, the line height and the four single saved slots.
class TMarkupWalk {
public:
    // The slots start with the surface's values on entry, so a closing tag without an opening one
    // restores those.
    TMarkupWalk(const TDrawRect& rect, TDrawSurface& surface)
        : FRect(rect), FSurface(surface), FX(rect.Left), FY(rect.Top + 1),
          FSavedFontColor(surface.FontColor()), FSavedFontSize(surface.FontSize()),
          FSavedBrushColor(surface.BrushColor()) {
        // Measured once, with the font on entry: a later font tag changes the character widths but
        // not the step between lines.
        FLineHeight = surface.TextHeight("Ag");
    }

    std::int32_t Run(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // Tested before the branch for characters below 32, which would otherwise swallow both
            // markers. They do not nest: a single end marker ends literal text after any number of
            // begin markers.
            if (c == kLiteralBegin || c == kLiteralEnd) {
                FLiteral = c == kLiteralBegin;
                ++i;
            } else if (c == '<' && !FLiteral) {
                // Without a ">" the whole rest of the text is the tag: "a<b" draws "a" and then
                // turns bold on.
                const std::size_t close = text.find('>', i + 1);
                const std::size_t stop = close == std::string_view::npos ? text.size() : close;
                TakeTag(text.substr(i + 1, stop - i - 1));
                ApplyTag();
                i = close == std::string_view::npos ? text.size() : close + 1;
            } else if (c < 32) {
                ++i;
            } else {
                const std::size_t start = i;
                Utf8Next(text, i);
                DrawCharacter(text.substr(start, i - start));
            }
        }
        return FX;
    }

private:
    // The value is put in upper case along with the name, so FONT-FAMILY=Arial reaches SetFontName
    // as "ARIAL".
    void TakeTag(std::string_view raw) {
        FTag.assign(raw);
        for (char& ch : FTag) {
            if (ch >= 'a' && ch <= 'z') {
                ch = static_cast<char>(ch - 'a' + 'A');
            }
        }
    }

    void DrawCharacter(std::string_view ch) {
        const int w = FSurface.TextWidth(ch);
        // A character may end exactly at Right: with Right 100 and width 8 it stays on the line at
        // x 92 and wraps at 93. The test runs once per character, so one wider than the rectangle
        // moves down a line and is still processed.
        if (FX + w > FRect.Right) {
            FX = FRect.Left;
            FY += FLineHeight;
        }
        // The comparison is strict. With Top 0 and a line height of 16 the first line is at y 1,
        // so Bottom must be at least 18 for it to show.
        if (FY + FLineHeight < FRect.Bottom) {
            FSurface.SetBrushStyle(TBrushStyle::Clear);
            TextOutMeasured(FSurface, FX, FY, ch, w);
        }
        FX += w;
    }

    // Styles have no saved slot: a closing tag clears its bit even if the style was already on
    // before the walk.
    void SetStyle(TFontStyle bit, bool on) {
        const TFontStyles style = FSurface.FontStyle();
        FSurface.SetFontStyle(on ? TFontStyles(style | bit) : TFontStyles(style & ~bit));
    }

    // Returns false for anything but a known single letter, with or without "/", so that ApplyTag
    // goes on to try "BR" and the value tags.
    bool ApplyStyleTag(std::string_view tag) {
        const bool closing = !tag.empty() && tag.front() == '/';
        const std::string_view name = closing ? tag.substr(1) : tag;
        if (name.size() != 1) {
            return false;
        }
        switch (name.front()) {
        case 'B':
            SetStyle(fsBold, !closing);
            return true;
        case 'I':
            SetStyle(fsItalic, !closing);
            return true;
        case 'U':
            SetStyle(fsUnderline, !closing);
            return true;
        case 'S':
            SetStyle(fsStrikeOut, !closing);
            return true;
        default:
            return false;
        }
    }

    // The slot is filled before the value is read, so an unreadable value still replaces what was
    // saved. With size 8, opening 10 and then 12 leaves 10 in the slot, and both closing tags then
    // set 10.
    void OpenValueTag(std::string_view name, std::string_view value) {
        if (name == "FONT-SIZE") {
            FSavedFontSize = FSurface.FontSize();
            int size = 0;
            if (ReadFontSize(value, size)) {
                FSurface.SetFontSize(size);
            }
        } else if (name == "FONT-FAMILY") {
            SaveFontName();
            FSurface.SetFontName(value);
        } else if (name == "FONT-COLOR") {
            FSavedFontColor = FSurface.FontColor();
            if (const auto color = ColorCodeToColor(value)) {
                FSurface.SetFontColor(*color);
            }
        } else if (name == "COLOUR") {
            FSavedBrushColor = FSurface.BrushColor();
            if (const auto color = ColorCodeToColor(value)) {
                FSurface.SetBrushColor(*color);
            }
        }
    }

    void CloseValueTag(std::string_view name) {
        if (name == "FONT-SIZE") {
            FSurface.SetFontSize(FSavedFontSize);
        } else if (name == "FONT-FAMILY") {
            if (!FFontNameSaved) {
                SaveFontName(); // nothing changed the family yet, so this is the entry value
            }
            FSurface.SetFontName(FSavedFontName);
        } else if (name == "FONT-COLOR") {
            FSurface.SetFontColor(FSavedFontColor);
        } else if (name == "COLOUR") {
            FSurface.SetBrushColor(FSavedBrushColor);
        }
    }

    // The family slot is filled at the first family tag rather than on entry: only family
    // tags change the family, so the value is the same, and texts without one (nearly all of
    // them) copy no name.
    void SaveFontName() {
        FSavedFontName = FSurface.FontName();
        FFontNameSaved = true;
    }

    void ApplyTag() {
        const std::string_view tag = FTag;
        if (ApplyStyleTag(tag)) {
            return;
        }
        if (tag == "BR") {
            FX = FRect.Left;
            FY += FLineHeight;
            return;
        }
        // "=" is looked for before "/", so "/FONT-SIZE=3" is taken as an opening tag of unknown
        // name and does nothing.
        const std::size_t eq = tag.find('=');
        if (eq != std::string_view::npos) {
            // A tag with nothing after the "=" is ignored whole and leaves its saved slot alone.
            if (eq + 1 < tag.size()) {
                OpenValueTag(tag.substr(0, eq), tag.substr(eq + 1));
            }
        } else if (!tag.empty() && tag.front() == '/') {
            CloseValueTag(tag.substr(1));
        }
    }

    const TDrawRect& FRect;
    TDrawSurface& FSurface;
    std::int32_t FX;
    std::int32_t FY;
    int FLineHeight = 0;
    TColor FSavedFontColor;
    int FSavedFontSize;
    TColor FSavedBrushColor;
    std::string FSavedFontName;
    bool FFontNameSaved = false;
    std::string FTag; // reused for every tag of the text
    bool FLiteral = false;
};

} // namespace

std::int32_t DrawHTML(const TDrawRect& rect, TDrawSurface& surface, std::string_view text) {
    TMarkupWalk walk(rect, surface);
    return walk.Run(text);
}

void MyTextOutW(TDrawSurface& surface, int x, int y, std::string_view text) {
    TextOutMeasured(surface, x, y, text, surface.TextWidth(text));
}

void AppendLiteralText(std::string& markup, std::string_view text) {
    markup += kLiteralBegin;
    for (const char c : text) {
        // This also drops the two markers, so the text cannot end its own literal part. The cast
        // matters where char is signed: UTF-8 bytes from 0x80 up would be negative and get lost.
        if (static_cast<unsigned char>(c) >= 32) {
            markup += c;
        }
    }
    markup += kLiteralEnd;
}

// The result points into tag and lives no longer than its characters. Later "=" signs belong to
// the value: "A=B=C" gives "B=C".
std::string_view GetTagValue(std::string_view tag) {
    const std::size_t eq = tag.find('=');
    return eq == std::string_view::npos ? std::string_view() : tag.substr(eq + 1);
}

// Adds no angle brackets: "B" gives "/B", and the caller encloses it.
std::string CloseTag(std::string_view name) {
    std::string result;
    result.reserve(name.size() + 1);
    result += '/';
    result += name;
    return result;
}
