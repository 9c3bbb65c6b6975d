#pragma once

#include "tree/TLoaderHost.h"

class TfrmJSON;

// The main window as the loader's and writer's host: texts through the program's catalogue,
// the clipboard's text, the status-bar panels and the recent-files list.
class TAppLoaderHost : public TLoaderHost {
public:
    explicit TAppLoaderHost(TfrmJSON& form) : FForm(form) {}

    std::string Translate(std::string_view english) override;
    bool ClipboardText(std::string& text) override;
    void SetStatusText(int panel, std::string_view text) override;
    bool HasRecentList() override;
    void AddToRecent(const std::string& fileName) override;

private:
    TfrmJSON& FForm;
};
