#pragma once

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "json/TJSON.h"

// Loading a document from a file or a stream.
class TJSONstreamed {
public:
    // A path that names a pipe, a device or a socket: such input has no end the loader can know
    // beforehand (a FIFO without a writer never ends, /dev/zero never stops), so it is refused.
    class ENotRegularFile : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Nil when no file exists at `path` (a directory is no file). Otherwise reads the file up
    // to the size it had when it was opened (what is appended meanwhile is not read) and
    // parses it; on nil `error` (when given) says why and where. Raises std::system_error when
    // the file cannot be opened or read, ENotRegularFile for anything but a regular file, and
    // std::bad_alloc when its text does not fit in memory (running out of memory while parsing
    // gives nil and the kind OutOfMemory instead).
    static TJSONroot LoadFromFile(const std::string& path, TJSONParseError* error = nullptr);
    // The two steps of LoadFromFile's reading, for a loader of its own: opens `path` with the
    // same refusals (a pipe, a device, a socket; raising as LoadFromFile does) and gives a
    // descriptor open for reading, which the caller closes, with the file's size at that moment
    // in `size`; -1 when no file exists there (a directory is no file).
    static int OpenFile(const std::string& path, std::size_t& size);
    // Reads up to `size` bytes into `buffer`; gives how many (fewer when the file shrank
    // meanwhile). Raises std::system_error when the file cannot be read.
    static std::size_t ReadFile(int fd, char* buffer, std::size_t size, const std::string& path);

    // Nil for no stream; otherwise reads from the current position to the end and parses it.
    // A read error raises std::ios_base::failure.
    static TJSONroot LoadFromStream(std::istream* stream, TJSONParseError* error = nullptr);
};
