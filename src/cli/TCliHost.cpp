#include "cli/TCliHost.h"

#include "tree/TJSONLoader.h"
#include "tree/TNodeStore.h"

#include <istream>
#include <iterator>

bool TCliHost::ClipboardText(std::string& text) {
    text.assign(std::istreambuf_iterator<char>(FIn), std::istreambuf_iterator<char>());
    return !FIn.bad();
}

void TCliHost::SetStatusText(int panel, std::string_view text) {
    if (panel == kPanelTotal || panel == kPanelVisible) {
        FStatus[panel == kPanelTotal ? 0 : 1] = text;
    }
}

bool TCliHost::Load(const std::string& file, TNodeStore& store) {
    // The loader reads the clipboard for an empty name; here only "-" means standard input.
    if (file.empty()) {
        return false;
    }
    TJSONLoader loader(file == "-" ? std::string() : file, this);
    if (!loader.Parsed()) {
        return false;
    }
    loader.BuildTree(&store);
    return true;
}
