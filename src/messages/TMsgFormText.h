#pragma once

#include <string>
#include <string_view>
#include <vector>

// The plain text a message box puts on the clipboard for Ctrl+C: caption, message and the
// button line between rules of 27 hyphens, lines ending CR LF.
class TMsgFormText {
public:
    static std::string GetFormText(std::string_view caption, std::string_view message,
                                   const std::vector<std::string>& buttonCaptions);
    // Every button's caption followed by three spaces, in creation order, without any "&".
    static std::string ButtonLine(const std::vector<std::string>& buttonCaptions);
};
