#pragma once

#include "json/TJSONParseError.h"

class TNodeStore;

// Parses a JSON text straight into the nodes of a document tree, with no parsed values in
// between: the grammar of TJSON (TJSONreader), and the nodes, texts and original numbers the
// tree loader's walk over parsed values (TJSONLoader::AddNode) makes, in the same order.
//
// The members of the top-level object become the top-level nodes; every node is visible,
// collapsed and shown. A text whose top level is another value is read to its end all the same
// (so that its faults are found first), without building anything, and then fails as NotObject.
//
// On failure the store holds whatever part was built: it is meant to be a new store, thrown
// away then. Any thread; the store must be used by nobody else meanwhile.
class TStoreParser {
public:
    // Told where the parse has come to, every so many nodes: nothing before `behind` is read
    // again, except by TJSONParseError::Locate on a failure.
    class TProgress {
    public:
        virtual ~TProgress() = default;
        virtual void Behind(const char* behind) noexcept = 0;
    };

    // Parses [begin, end) into `store` (which must be empty). False when the text does not
    // parse or its top level is not an object; `error` then says why and where (not yet
    // located). Raises what building the store raises (std::bad_alloc, std::length_error).
    static bool Parse(const char* begin, const char* end, TNodeStore& store, TJSONParseError& error,
                      TProgress* progress = nullptr);

private:
    class TSink;
};
