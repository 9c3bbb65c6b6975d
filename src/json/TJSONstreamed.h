#pragma once

#include <iosfwd>
#include <string>

#include "json/TJSON.h"

// Loading a document from a file or a stream.
class TJSONstreamed {
public:
    // Nil when no file exists at `path` (a directory is no file). Otherwise reads the whole
    // file and parses it; a file that cannot be opened or read raises std::system_error.
    static TJSONroot LoadFromFile(const std::string& path);
    // Nil for no stream; otherwise reads from the current position to the end and parses it.
    // A read error raises std::ios_base::failure.
    static TJSONroot LoadFromStream(std::istream* stream);
};
