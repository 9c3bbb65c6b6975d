#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

// A command's output lines gathered and written in pieces of about 64 KiB: a write per line
// costs more than making the line, and keeping every line of a large document until the end
// would hold a second copy of it.
//
// Append to Text(), call LineEnded() after each line, and Finish() at the end; what Finish was
// not called for is lost.
class TChunkedOutput {
public:
    static constexpr std::size_t kChunk = std::size_t{1} << 16;

    explicit TChunkedOutput(std::ostream& out);

    std::string& Text() { return FText; }
    // Writes what has gathered once it fills a piece.
    void LineEnded() {
        if (FText.size() >= kChunk) {
            Write();
        }
    }
    // Writes the rest and flushes the stream.
    void Finish();

private:
    void Write();

    std::ostream& FOut;
    std::string FText;
};
