#pragma once

#include <string>
#include <string_view>

// The desktop entry by which the desktop knows this program as a handler of JSON files.
class TDesktopEntry {
public:
    // The key that marks an entry as written by this program, so that removing the association
    // never deletes an entry someone else put under the same name.
    static constexpr std::string_view kMarker = "X-Halvoren-JSON-Registered=true";

    // The program path as one argument of an Exec key. A path with a character the Desktop Entry
    // rules reserve (a space, a quote, $ and the like) goes in double quotes, with the characters
    // ", `, $ and the backslash escaped by a backslash; then every backslash doubled once more,
    // as the key file's string escape wants, and % doubled. Throws std::invalid_argument for a
    // path that no desktop entry can hold (a line break, a control character or text that is
    // not UTF-8).
    static std::string QuoteExecArgument(std::string_view path);
    // The whole entry for the program at `programPath`, opening its files with it.
    static std::string Text(std::string_view programPath, std::string_view mimeType);
    // Whether `text` is an entry this program wrote.
    static bool IsOurs(std::string_view text);
};
