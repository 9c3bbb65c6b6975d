#pragma once

#include <iosfwd>
#include <string>

// `stats FILE`: the two status texts a load leaves, "Total: %D" and "Total Visible: %D", one a
// line.
class TStatsCommand {
public:
    static int Run(const std::string& file, std::istream& in, std::ostream& out, std::ostream& err);
};
