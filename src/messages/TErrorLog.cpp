/*
 * Formats an exception as one fixed-column line and appends it to a log file named after the ISO
 * week. The path and week live in one process-wide state, built during static initialisation and
 * guarded by its mutex. LogError ties the parts together: it formats the line first, then takes
 * the lock and appends. SetLogFolder changes only the folder, so the week in the name stays that
 * of the start.
 */
#include "messages/TErrorLog.h"

#include "messages/TIsoWeek.h"

#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <typeinfo>

namespace {

int StartupWeek() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return TIsoWeek::WeekOf(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                            static_cast<unsigned>(local.tm_mday));
}

struct TLogState {
    TLogState()
        : Week(StartupWeek()), FileName(TErrorLog::FileNameFor(TErrorLog::ExecutableDir(), Week)) {}
    std::mutex Lock;
    // Must stay declared before FileName: members are initialised in declaration order and
    // FileName's initialiser reads Week.
    int Week;
    std::filesystem::path FileName;
};

TLogState& State() {
    static TLogState state;
    return state;
}

// The file name and its week are taken when the program starts, not at the first error.
[[maybe_unused]] const bool kFixedAtStartup = (State(), true);

void Pad(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width)
        out.append(width - text.size(), ' ');
}

} // namespace

std::string TErrorLog::FormatLine(std::string_view dateTime, std::string_view className,
                                  int helpContext, std::string_view message) {
    std::string line;
    // A 19-character date-time gets 3 spaces, and the two empty columns add 24, so the class name
    // starts 46 characters into the line.
    Pad(line, dateTime, 22);
    Pad(line, {}, 12);
    Pad(line, {}, 12);
    Pad(line, className, 15);
    line += ' ';
    line += std::to_string(helpContext);
    line += "  ";
    line += message;
    line += "\r\n";
    return line;
}

std::string TErrorLog::DateTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[32];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

// An empty folder gives a relative path: week 7 becomes logs/sav_7.log below the current folder.
std::filesystem::path TErrorLog::FileNameFor(const std::filesystem::path& folder, int isoWeek) {
    return folder / "logs" / ("sav_" + std::to_string(isoWeek) + ".log");
}

std::filesystem::path TErrorLog::ExecutableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path();
}

std::string TErrorLog::ClassNameOf(const std::exception& e) {
    // typeid on a reference to a polymorphic type yields the dynamic class, so a derived exception
    // is named by its own type. The demangled text comes from malloc, hence std::free as the
    // deleter.
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

bool TErrorLog::Append(const std::filesystem::path& file, std::string_view line) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        const std::filesystem::path folder = file.parent_path();
        // A bare file name has no parent path, and there is no folder to create.
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            std::filesystem::create_directory(folder, ec);
            if (ec)
                return false;
        }
    }
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f)
        return false;
    // Each result is stored before they are combined, so a short write still reaches fclose.
    // Buffered data may fail only at the flush or close, so those count too.
    const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed;
}

std::filesystem::path TErrorLog::LogFileName() {
    TLogState& s = State();
    std::lock_guard lock(s.Lock);
    return s.FileName;
}

void TErrorLog::SetLogFolder(const std::filesystem::path& folder) {
    TLogState& s = State();
    std::lock_guard lock(s.Lock);
    s.FileName = FileNameFor(folder, s.Week);
}

bool LogError(const std::exception* e) {
    if (!e)
        return false;
    try {
        // Exceptions of this program carry no help context, so the number is always 0.
        const std::string line = TErrorLog::FormatLine(TErrorLog::DateTimeText(std::time(nullptr)),
                                                       TErrorLog::ClassNameOf(*e), 0, e->what());
        TLogState& s = State();
        // Held through the append, so lines logged by several threads are written one after
        // another and the folder cannot change midway.
        std::lock_guard lock(s.Lock);
        return TErrorLog::Append(s.FileName, line);
    } catch (...) {
        // A log that cannot be written must never disturb the message that follows.
        return false;
    }
}
