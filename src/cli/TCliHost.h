#pragma once

#include "tree/TLoaderHost.h"

#include <iosfwd>
#include <string>

class TNodeStore;

// The loader's surroundings in the command-line tool: standard input stands in for the
// clipboard, the status bar is kept so that it can be printed, there is no recent list.
class TCliHost : public TLoaderHost {
public:
    explicit TCliHost(std::istream& in) : FIn(in) {}

    bool ClipboardText(std::string& text) override;
    void SetStatusText(int panel, std::string_view text) override;

    // Loads `file` ("-": the input stream) into `store` as the program does: parse, and only
    // when that gives a root object, build. False when the load failed (the store is then
    // untouched).
    bool Load(const std::string& file, TNodeStore& store);

    const std::string& StatusText(int panel) const { return FStatus[panel == kPanelTotal ? 0 : 1]; }

private:
    std::istream& FIn;
    std::string FStatus[2];
};
