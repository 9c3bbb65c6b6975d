#pragma once

#include <iosfwd>
#include <string>

class TNodeStore;

// `filter FILE EXPR`: loads FILE, applies EXPR as the filter box's Enter does (an empty EXPR
// clears the filter), then prints, in the `tree` format, every node that is visible itself
// and whose ancestors are all visible. Expansion is ignored.
class TCliFilter {
public:
    static int Run(const std::string& file, const std::string& expression, std::istream& in,
                   std::ostream& out, std::ostream& err);
    // The lines of the nodes on view (expansion aside) of a tree already filtered.
    static void PrintVisible(const TNodeStore& store, std::ostream& out);
};
