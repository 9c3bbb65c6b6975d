/*
 * Applies a filter expression to a loaded tree and prints the nodes it leaves on view.
 * PrintVisible first records one keep flag per node, then lets the tree printer write every node
 * through a stream buffer that drops the unmarked lines. Flags and lines are matched by position
 * alone, so both walks must visit the nodes in the same order, and the printer must write exactly
 * one line feed per node.
 */
#include "cli/TCliFilter.h"

#include "cli/TCliApp.h"
#include "cli/TCliHost.h"
#include "cli/TTreeCommand.h"
#include "filter/TTreeFilter.h"
#include "tree/TNodeStore.h"

#include <ostream>
#include <streambuf>
#include <vector>

namespace {

// Passes on only the lines whose number is marked, so that the `tree` printer, which writes
// one line per node in tree order, prints the chosen nodes in exactly its own format.
class TLineFilterBuf : public std::streambuf {
public:
    TLineFilterBuf(std::ostream& target, const std::vector<bool>& keep)
        : FTarget(target), FKeep(keep) {}

protected:
    // With no put area set, single characters arrive here and longer runs in xsputn; both advance
    // the same line count.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char ch = traits_type::to_char_type(c);
        if (Keeping()) {
            FTarget.put(ch);
        }
        // Counted after the write, so a line feed shares the fate of the line it ends.
        if (ch == '\n') {
            ++FLine;
        }
        return c;
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize i = 0;
        while (i < n) {
            std::streamsize end = i;
            while (end < n && s[end] != '\n') {
                ++end;
            }
            const bool newline = end < n;
            const std::streamsize length = end - i + (newline ? 1 : 0);
            if (Keeping()) {
                FTarget.write(s + i, length);
            }
            if (newline) {
                ++FLine;
            }
            i += length;
        }
        // Dropped characters count as taken too; a smaller number would set the stream's bad bit
        // and stop the printing.
        return n;
    }

private:
    bool Keeping() const { return FLine < FKeep.size() && FKeep[FLine]; }

    std::ostream& FTarget;
    const std::vector<bool>& FKeep;
    std::size_t FLine = 0;
};

} // namespace

void TCliFilter::PrintVisible(const TNodeStore& store, std::ostream& out) {
    std::vector<bool> keep;
    keep.reserve(store.Count());
    for (TNodeId n = store.First(); n != kNoNode;) {
        if (store.IsVisible(n)) {
            keep.push_back(true);
            n = store.Next(n);
            continue;
        }
        // A hidden node hides its whole subtree.
        const TNodeId after = store.NextSkipChildren(n);
        // The printer writes a line for hidden nodes as well, so each descendant needs its own
        // flag, or the later flags would shift onto the wrong lines.
        for (TNodeId d = n; d != after; d = store.Next(d)) {
            keep.push_back(false);
        }
        n = after;
    }
    TLineFilterBuf buffer(out, keep);
    std::ostream filtered(&buffer);
    TTreeCommand::Print(store, filtered);
    filtered.flush();
}

int TCliFilter::Run(const std::string& file, const std::string& expression, std::istream& in,
                    std::ostream& out, std::ostream& err) {
    TCliHost host(in);
    TNodeStore store;
    if (!host.LoadOrReport(file, store, err)) {
        return TCliApp::kFailed;
    }
    TTreeFilter::FilterTree(store, expression, nullptr);
    PrintVisible(store, out);
    out.flush();
    return TCliApp::kOk;
}
