#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the details grid needs from the window around it: the interface translation, the
// status bar and the mark that Select Childs leaves on a node. The default does nothing and
// answers in English, so the grid runs headless.
class TDetailsHost {
public:
    // The status-bar panel of "Selected: %D".
    static constexpr int kPanelSelected = 2;

    virtual ~TDetailsHost() = default;

    // The text of `english` in the interface language (UTF-8); formats keep their "%D".
    virtual std::string Translate(std::string_view english) { return std::string(english); }
    virtual void SetStatusText(int panel, std::string_view text) {
        (void)panel;
        (void)text;
    }
    // Forget the node whose children Select Childs selected last (FChildsParent).
    virtual void ForgetChildsParent() {}

    static TDetailsHost& Default();

    // `format` with its first "%D" / "%d" replaced by `count` in decimal.
    static std::string FormatCount(std::string_view format, std::uint64_t count);
};
