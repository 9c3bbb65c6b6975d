/*
 * Builds the text of a desktop entry that starts this program, and recognises such a text later.
 * Text first has the path checked and quoted, so an unusable path throws before anything is
 * assembled, and it closes the entry with the marker line. IsOurs looks for exactly that line and
 * judges nothing else in the entry.
 */
#include "prefs/TDesktopEntry.h"

#include <stdexcept>

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Each following byte must start with the bits 10 and adds six bits to the code point; a
        // sequence cut off by the end of the text is rejected.
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size())
                return false;
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // The bit patterns alone would let overlong forms and surrogates through. C0 80 decodes to
        // 0, below the 0x80 that two bytes must reach, and ED A0 80 decodes to 0xD800; both are
        // refused here.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace

std::string TDesktopEntry::QuoteExecArgument(std::string_view path) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as control characters.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw std::invalid_argument(
                "The program's path holds a line break or a control character and cannot be "
                "written into a desktop entry");
    if (!IsUtf8(path))
        throw std::invalid_argument(
            "The program's path is not UTF-8 text and cannot be written into a desktop entry");
    // Quoted only where the rules ask for it: simpler readers of the key (xdg-mime's own among
    // them) take the first word of Exec as it stands.
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    if (path.find_first_of(kReserved) == std::string_view::npos) {
        std::string plain;
        // A percent sign opens a field code in Exec, such as the %f that Text appends, so a
        // literal one is doubled: /opt/50%/app becomes /opt/50%%/app.
        for (char c : path)
            plain += c == '%' ? std::string("%%") : std::string(1, c);
        return plain;
    }
    std::string quoted = "\"";
    for (char c : path) {
        switch (c) {
        case '"':
        case '`':
        case '$':
            quoted += '\\';
            quoted += c;
            break;
        case '\\':
            quoted += "\\\\\\\\"; // \\ inside the quotes, each \ doubled again for the key file
            break;
        case '%':
            quoted += "%%";
            break;
        default:
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

std::string TDesktopEntry::Text(std::string_view programPath, std::string_view mimeType) {
    const std::string exec = QuoteExecArgument(programPath);
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Halvoren JSON\n"
                       "GenericName=JSON Viewer\n"
                       "Comment=View, filter and edit JSON documents of any size\n"
                       "Exec=" +
                       exec +
                       " %f\n"
                       "Icon=halvoren-json\n"
                       "Terminal=false\n"
                       "Categories=Utility;TextEditor;\n"
                       "MimeType=" +
                       std::string(mimeType) + ";\n";
    text += kMarker;
    text += '\n';
    return text;
}

bool TDesktopEntry::IsOurs(std::string_view text) {
    std::size_t at = 0;
    while ((at = text.find(kMarker, at)) != std::string_view::npos) {
        // The marker counts only as a whole line, so a longer value or a mention inside another
        // line is passed over. A carriage return is accepted as the end for files with CRLF lines.
        const bool lineStart = at == 0 || text[at - 1] == '\n';
        const std::size_t end = at + kMarker.size();
        const bool lineEnd = end == text.size() || text[end] == '\n' || text[end] == '\r';
        if (lineStart && lineEnd)
            return true;
        at = end;
    }
    return false;
}
