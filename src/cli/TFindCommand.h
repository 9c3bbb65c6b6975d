#pragma once

#include <iosfwd>
#include <string>

struct TFindOptions;

// `find FILE TEXT [--regex] [--case]`: the jq paths of the nodes whose name or value matches,
// one a line in tree order, by the program's find rules (substring without regard to case
// unless --case; --regex: a regular expression). A pattern that does not compile gives its
// error and exit status 2.
class TFindCommand {
public:
    static int Run(const std::string& file, const TFindOptions& options, std::istream& in,
                   std::ostream& out, std::ostream& err);
};
