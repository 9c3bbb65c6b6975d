#pragma once

#include <iosfwd>
#include <string>

class TNodeStore;

// `path FILE`: every node in tree order (hidden and collapsed ones included), one a line: its
// jq path, TAB, its value as JSON text: a leaf as the writer writes it (strings quoted and
// escaped, so every line stays one line), a node with children as {} or [].
class TPathCommand {
public:
    static int Run(const std::string& file, std::istream& in, std::ostream& out, std::ostream& err);
    static void Print(const TNodeStore& store, std::ostream& out);
};
