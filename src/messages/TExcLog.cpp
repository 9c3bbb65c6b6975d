/*
 * Appends framed exception reports to ExcLog.log and decides which folder the logs use. The folder
 * is process-wide state behind a mutex; Write asks FileName for the path on each call, so a
 * SetFolder takes effect from the next report. PlaceLogs is the one place that moves both logs
 * together.
 */
#include "messages/TExcLog.h"

#include "messages/TErrorLog.h"
#include "messages/TExceptionReport.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

struct TState {
    std::mutex Lock;
    std::filesystem::path Folder;
};

TState& State() {
    static TState state;
    return state;
}

} // namespace

std::filesystem::path TExcLog::FileName() {
    TState& s = State();
    std::lock_guard lock(s.Lock);
    return s.Folder.empty() ? std::filesystem::path("ExcLog.log") : s.Folder / "ExcLog.log";
}

void TExcLog::SetFolder(const std::filesystem::path& folder) {
    TState& s = State();
    std::lock_guard lock(s.Lock);
    s.Folder = folder;
}

bool TExcLog::Write(std::string_view reportText, std::string_view now) {
    try {
        const std::filesystem::path file = FileName();
        std::error_code ec;
        const bool exists = std::filesystem::exists(file, ec);
        const auto size = exists ? std::filesystem::file_size(file, ec) : 0;
        // A file holding only its byte-order mark has no text yet.
        const bool hasText = exists && !ec && size > 3;
        std::string block;
        if (!exists)
            block = "\xEF\xBB\xBF";
        block += TExceptionReport::LogBlock(reportText, now, hasText);
        std::FILE* f = std::fopen(file.c_str(), "ab");
        if (!f)
            return false;
        const bool written = std::fwrite(block.data(), 1, block.size(), f) == block.size();
        const bool closed = std::fclose(f) == 0;
        return written && closed;
    } catch (...) {
        // The report is on screen whether or not it could be logged.
        return false;
    }
}

// Creating a file in a folder needs both write and search permission on it.
bool TExcLog::IsWritableFolder(const std::filesystem::path& folder) {
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

void TExcLog::PlaceLogs(const std::filesystem::path& programDir,
                        const std::filesystem::path& installedDir,
                        const std::filesystem::path& userDataDir) {
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a symbolic link to the installed
    // folder matches. An error, such as a folder that does not exist, counts as not installed.
    const bool installed = !installedDir.empty() && !programDir.empty() &&
                           std::filesystem::equivalent(programDir, installedDir, ec);
    // An empty programDir is not writable by this test, so the logs then move to userDataDir, if
    // one is given.
    if (userDataDir.empty() || (!installed && IsWritableFolder(programDir)))
        return;
    TErrorLog::SetLogFolder(userDataDir);
    SetFolder(userDataDir);
}
