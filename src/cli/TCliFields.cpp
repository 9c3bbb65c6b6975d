/*
 * Loads one document, asks TFieldList for its field map and writes the escaped keys in the map's
 * own order. A failed load ends the run before anything is printed. The lines are gathered in one
 * string and written with a single call.
 */
#include "cli/TCliFields.h"

#include "cli/TCliApp.h"
#include "cli/TCliHost.h"
#include "filter/TFieldList.h"
#include "tree/TNodeStore.h"

#include <ostream>
#include <string_view>

namespace {

// Keys are written the way the `tree` command writes names, so that every key stays on one
// line whatever its name holds.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character; as 195 it is copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != '\\') {
            out += ch;
            continue;
        }
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += "\\u00";
            out += "0123456789ABCDEF"[c >> 4];
            out += "0123456789ABCDEF"[c & 0xF];
            break;
        }
    }
}

} // namespace

int TCliFields::Run(const std::string& file, std::istream& in, std::ostream& out,
                    std::ostream& err) {
    TCliHost host(in);
    TNodeStore store;
    if (!host.LoadOrReport(file, store, err)) {
        return TCliApp::kFailed;
    }
    if (const auto map = TFieldList::BuildFieldList(store)) {
        std::string text;
        for (const auto& entry : *map) {
            AppendEscaped(text, entry.first);
            text += '\n';
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    out.flush();
    return TCliApp::kOk;
}
