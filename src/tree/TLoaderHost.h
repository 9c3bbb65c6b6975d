#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the loader and the writer need from the program around them: the interface
// translation, the clipboard, the status bar and the recent-files list. The desktop program
// plugs its window in; the default answers like a program without a window (English texts, an
// empty clipboard, no status bar, no recent list), so the core runs headless.
// Every call comes on the thread that created the loader or writer.
class TLoaderHost {
public:
    static constexpr int kPanelTotal = 0;
    static constexpr int kPanelVisible = 1;

    virtual ~TLoaderHost() = default;

    // The text of `english` in the interface language (UTF-8). Formats keep their "%D" / "%s".
    virtual std::string Translate(std::string_view english) { return std::string(english); }

    // The clipboard's text as UTF-8; false when the clipboard holds no text.
    virtual bool ClipboardText(std::string& text) {
        (void)text;
        return false;
    }

    // Writes `text` into a status-bar panel.
    virtual void SetStatusText(int panel, std::string_view text) {
        (void)panel;
        (void)text;
    }

    // Whether a recent-files list exists, and adding a file to it.
    virtual bool HasRecentList() { return false; }
    virtual void AddToRecent(const std::string& fileName) { (void)fileName; }

    // The host that does nothing; used where none is given.
    static TLoaderHost& Default();

    // `format` with its first "%D" / "%d" replaced by `count` in decimal.
    static std::string FormatCount(std::string_view format, std::uint64_t count);
    // `format` with its "%s" / "%S" replaced by the texts in order.
    static std::string FormatTexts(std::string_view format, std::string_view first,
                                   std::string_view second = {});
};
