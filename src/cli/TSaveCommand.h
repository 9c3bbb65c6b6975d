#pragma once

#include <iosfwd>
#include <string>

// `save IN OUT [--utf8|--ansi]`: loads IN and writes the tree to OUT with the document writer.
// A failed save prints the writer's message; OUT is then as it was.
class TSaveCommand {
public:
    static int Run(const std::string& input, const std::string& output, bool utf8, std::istream& in,
                   std::ostream& err);
};
