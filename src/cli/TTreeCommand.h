#pragma once

#include <iosfwd>
#include <string>

class TNodeStore;

// `tree FILE`: one line per node in tree order (hidden and collapsed nodes included): level,
// NodeType, name, value text and child count, separated by TAB, each line ended by LF. In
// names and values a backslash is written \\, TAB \t, LF \n, CR \r and any other character
// below 32 \u00XX, so every node stays on one line.
class TTreeCommand {
public:
    static int Run(const std::string& file, std::istream& in, std::ostream& out, std::ostream& err);
    // The lines of a tree already loaded.
    static void Print(const TNodeStore& store, std::ostream& out);
};
