/*
 * Writes a loaded tree as one TAB-separated line per node, in the order First and Next give. Run
 * loads and prints; Print also serves the filter command, which matches lines to nodes by counting
 * line feeds. Each node must therefore produce exactly one, at the end of its line, and escaping
 * names and values keeps others out.
 */
#include "cli/TTreeCommand.h"

#include "cli/TChunkedOutput.h"
#include "cli/TCliApp.h"
#include "cli/TCliHost.h"
#include "tree/TNodeStore.h"

#include <charconv>
#include <ostream>
#include <string_view>

namespace {

void AppendNumber(std::string& line, std::uint64_t n) {
    // A 64-bit number has at most 20 digits, so to_chars has room enough. It writes no terminator,
    // so its end pointer sets the length.
    char digits[24];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void AppendEscaped(std::string& line, std::string_view text) {
    // Start of the text not yet copied. For a, b, TAB, c the TAB at index 2 copies "ab", moves run
    // to 3 and adds its escape; the append after the loop copies "c".
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '\\') {
            continue;
        }
        line.append(text, run, i - run);
        run = i + 1;
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += "\\u00";
            line += "0123456789ABCDEF"[c >> 4];
            line += "0123456789ABCDEF"[c & 0xF];
            break;
        }
    }
    line.append(text, run, text.size() - run);
}

} // namespace

void TTreeCommand::Print(const TNodeStore& store, std::ostream& out) {
    TChunkedOutput output(out);
    std::string& buffer = output.Text();
    for (TNodeId node = store.First(); node != kNoNode; node = store.Next(node)) {
        AppendNumber(buffer, static_cast<std::uint64_t>(store.Level(node)));
        buffer += '\t';
        AppendNumber(buffer, store.NodeType(node));
        buffer += '\t';
        AppendEscaped(buffer, store.Name(node));
        buffer += '\t';
        AppendEscaped(buffer, store.Value(node));
        buffer += '\t';
        AppendNumber(buffer, store.ChildCount(node));
        buffer += '\n';
        output.LineEnded();
    }
    output.Finish();
}

int TTreeCommand::Run(const std::string& file, std::istream& in, std::ostream& out,
                      std::ostream& err) {
    TCliHost host(in);
    TNodeStore store;
    if (!host.LoadOrReport(file, store, err)) {
        return TCliApp::kFailed;
    }
    Print(store, out);
    out.flush();
    return TCliApp::kOk;
}
