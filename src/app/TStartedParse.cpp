#include "app/TStartedParse.h"

#include "tree/TJSONLoader.h"
#include "json/TPageMemory.h"

#include <sys/stat.h>

namespace {

// A document this large parses for longer than the window takes to start even once its text
// has been read (the window some 110 ms; 64 MiB, some 200 ms).
constexpr off_t kWaitForTextBytes = off_t(64) << 20;

std::unique_ptr<TJSONLoader>& Started() {
    static std::unique_ptr<TJSONLoader> started;
    return started;
}

} // namespace

void TStartedParse::Start(int argc, const char* const* argv) {
    if (argc < 2 || !argv[1] || argv[1][0] == '-' || argv[1][0] == '\0') {
        return;
    }
    // A thread is made only once no library is being loaded (the C library's lock of thread-
    // local storage), and loading the window's module takes some 10 ms: the thread that faults
    // in the parse's memory ahead of it is started now, with one page of its own, so that the
    // parse does not stop for the load when it first asks for it.
    alignas(4096) static char page[4096];
    TPageMemory::PopulateAhead(page, sizeof page);
    Started() = TJSONLoader::StartParse(argv[1]);
    // Loading the window's module maps some fifty libraries into the process, and every map
    // waits for the text's pages being faulted in, as the read of the text then waits for the
    // maps: for a large document the module is loaded once the text is in.
    struct stat info;
    if (Started() && stat(argv[1], &info) == 0 && info.st_size >= kWaitForTextBytes) {
        Started()->WaitForText();
    }
}

std::unique_ptr<TJSONLoader> TStartedParse::Take() {
    return std::move(Started());
}
