#include "cli/TChunkedOutput.h"

#include <ostream>

TChunkedOutput::TChunkedOutput(std::ostream& out) : FOut(out) {
    // Room for one long line past the piece, so that most pieces are never reallocated.
    FText.reserve(kChunk + 256);
}

void TChunkedOutput::Finish() {
    Write();
    FOut.flush();
}

void TChunkedOutput::Write() {
    FOut.write(FText.data(), static_cast<std::streamsize>(FText.size()));
    FText.clear();
}
