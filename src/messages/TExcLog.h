#pragma once

#include <filesystem>
#include <string_view>

// "ExcLog.log", the log of exception reports. It lands in the current folder, unless the
// program's folder cannot be written (an installed program), where both it and the weekly error
// log go to the per-user data folder instead (see PlaceLogs).
class TExcLog {
public:
    static std::filesystem::path FileName();
    // The log goes into `folder`; an empty folder gives back the current folder.
    static void SetFolder(const std::filesystem::path& folder);

    // Appends one report (TExceptionReport::LogBlock) stamped with `now`. A missing file is
    // created starting with a UTF-8 byte-order mark. False on any failure; never throws.
    static bool Write(std::string_view reportText, std::string_view now);

    // Where the program's folder is not writable, or is the folder the program is installed in
    // (which root could write, but which is no place for logs), both logs go to `userDataDir`.
    static void PlaceLogs(const std::filesystem::path& programDir,
                          const std::filesystem::path& installedDir,
                          const std::filesystem::path& userDataDir);
    static bool IsWritableFolder(const std::filesystem::path& folder);
};
