/*
 * Builds the clipboard text of a message box by plain concatenation; the message goes in as given,
 * its own line breaks unconverted.
 */
#include "messages/TMsgFormText.h"

namespace {

constexpr std::string_view kRule = "---------------------------\r\n";
constexpr std::string_view kNewLine = "\r\n";

} // namespace

std::string TMsgFormText::ButtonLine(const std::vector<std::string>& buttonCaptions) {
    std::string line;
    for (const std::string& caption : buttonCaptions) {
        // Each "&" is dropped, a doubled one included: "&Taip" and "&Ne" become "Taip   Ne   ",
        // with the trailing spaces kept.
        for (char c : caption)
            if (c != '&')
                line += c;
        line += "   ";
    }
    return line;
}

std::string TMsgFormText::GetFormText(std::string_view caption, std::string_view message,
                                      const std::vector<std::string>& buttonCaptions) {
    std::string text;
    text += kRule;
    text += caption;
    text += kNewLine;
    text += kRule;
    text += message;
    text += kNewLine;
    text += kRule;
    text += ButtonLine(buttonCaptions);
    text += kNewLine;
    text += kRule;
    return text;
}
