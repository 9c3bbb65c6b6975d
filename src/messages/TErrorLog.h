#pragma once

#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

// The weekly error log: one line per logged exception, appended to logs/sav_<ISO week>.log in
// the executable's folder. The week is the one of the program's start-up; a run that crosses
// into a new week keeps writing to the first week's file.
class TErrorLog {
public:
    // "%-22s%-12s%-12s%-15s %d  %s" over date-time, "", "", class name, help context and
    // message, ending CR LF. Widths are minimums; longer values are not cut.
    static std::string FormatLine(std::string_view dateTime, std::string_view className,
                                  int helpContext, std::string_view message);
    // Local date and time as "yyyy-mm-dd hh:nn:ss".
    static std::string DateTimeText(std::time_t when);
    // <folder>/logs/sav_<week>.log, the week in decimal without leading zeros.
    static std::filesystem::path FileNameFor(const std::filesystem::path& folder, int isoWeek);
    // The folder of the running executable (from /proc/self/exe); empty when it is unknown.
    static std::filesystem::path ExecutableDir();
    // The exception's dynamic class name, demangled.
    static std::string ClassNameOf(const std::exception& e);
    // Appends the line to the file; when the file does not exist its folder is created (one
    // level only) and then the file. False on any failure, with the file closed.
    static bool Append(const std::filesystem::path& file, std::string_view line);

    // The process-wide log file, fixed at start-up from the executable's folder and the week.
    static std::filesystem::path LogFileName();
    // Points the log at another folder (the logs folder goes below it), keeping the start-up
    // week; for tests and for installations whose program folder is not writable.
    static void SetLogFolder(const std::filesystem::path& folder);
};

// Appends one line for e to the log file; false when e is null or writing failed.
bool LogError(const std::exception* e);
