#pragma once

#include <iosfwd>
#include <string>

// `fields FILE`: loads FILE and prints the keys of its field map in map order (byte order),
// one a line, escaped as the `tree` command escapes names. A document without top-level members
// has no map and prints nothing.
class TCliFields {
public:
    static int Run(const std::string& file, std::istream& in, std::ostream& out, std::ostream& err);
};
