#pragma once

// The single-byte code page of ANSI output and of strings read that are not UTF-8:
// Windows-1252, built in so that the result does
// not depend on the machine's locale. Bytes 0x00-0x7F and 0xA0-0xFF are the Unicode characters
// of the same number; 0x80-0x9F hold the typographic characters of that code page, and the
// five bytes it leaves undefined stand for the control characters of the same number, as the
// system conversion of that code page has it.
class TAnsiCodePage {
public:
    // The byte of `code`, or -1 when the code page has none for it.
    static int FromUnicode(char32_t code) noexcept {
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            return static_cast<int>(code);
        }
        return FromUnicodeHigh(code);
    }
    // The character a byte stands for.
    static char32_t ToUnicode(unsigned char byte) noexcept;

private:
    static int FromUnicodeHigh(char32_t code) noexcept;
};
