#pragma once

#include "tree/TLoaderHost.h"

#include <string>

class TfrmJSON;

// The main window as the loader's and writer's host: texts through the program's catalogue,
// the clipboard's text, the status-bar panels and the recent-files list.
class TAppLoaderHost : public TLoaderHost {
public:
    // `text` (not owned; nullptr: the clipboard's) stands in for the clipboard's text, for
    // JSON dropped on the window.
    explicit TAppLoaderHost(TfrmJSON& form, const std::string* text = nullptr)
        : FForm(form), FText(text) {}

    std::string Translate(std::string_view english) override;
    bool ClipboardText(std::string& text) override;
    void SetStatusText(int panel, std::string_view text) override;
    bool HasRecentList() override;
    void AddToRecent(const std::string& fileName) override;

private:
    TfrmJSON& FForm;
    const std::string* FText = nullptr;
};
