/*
 * Gathers facts about the machine and the running process: kernel and distribution, processor,
 * memory and mapped objects. For the facts kept in text files, ReadTextFile loads the file, a
 * Parse function asks Field for single keys, and the results are copied into plain structs, so no
 * view into the text outlives the call. Modules take another path: dl_iterate_phdr calls AddModule
 * for each object, and a TModuleWalk carries the state from call to call. Nothing is cached
 * between Read calls.
 */
#include "messages/TSystemProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <elf.h>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Calls `line` for every line of `text`.
template <class F> void ForEachLine(std::string_view text, F line) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        line(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// "key : value" lines of /proc files; the first occurrence of a key wins (the first processor).
std::string_view Field(std::string_view text, std::string_view key, char separator) {
    std::string_view found;
    bool seen = false;
    ForEachLine(text, [&](std::string_view line) {
        if (seen)
            return;
        const auto sep = line.find(separator);
        // The line is split at its first separator, so the value may hold more of them. The
        // trimmed key must match as a whole: "model" does not answer for "model name".
        if (sep == std::string_view::npos || Trim(line.substr(0, sep)) != key)
            return;
        found = Trim(line.substr(sep + 1));
        seen = true;
    });
    return found;
}

// os-release values may be quoted and may carry backslash escapes.
std::string OsReleaseValue(std::string_view text, std::string_view key) {
    std::string_view raw = Field(text, key, '=');
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
        raw = raw.substr(1, raw.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
        value += raw[i];
    }
    return value;
}

// Reads decimal digits from the front and reports in `used` how many it took; 0 there tells a
// missing number from a real zero. The bound is tested before each digit, so n reaches
// 9,999,999,999 at most and cannot overflow; digits beyond that stay unread.
unsigned long long LeadingNumber(std::string_view s, std::size_t& used) {
    used = 0;
    unsigned long long n = 0;
    while (used < s.size() && s[used] >= '0' && s[used] <= '9' && n < 1'000'000'000ULL)
        n = n * 10 + static_cast<unsigned>(s[used++] - '0');
    return n;
}

std::uint64_t KiloBytesField(std::string_view meminfo, std::string_view key) {
    std::size_t used = 0;
    // Reading stops at the blank before the unit, so "16384 kB" gives 16384 * 1024 = 16777216
    // bytes. A missing key gives an empty field and so 0.
    return static_cast<std::uint64_t>(LeadingNumber(Field(meminfo, key, ':'), used)) * 1024;
}

struct TModuleWalk {
    std::vector<TModuleInfo> Modules;
    std::string ProgramPath;
    std::string ProgramVersion;
    std::string ProgramDescription;
};

// Callback of dl_iterate_phdr. It returns 0 on every path, also for an object it leaves out, since
// any other value would end the walk and lose the remaining objects.
int AddModule(dl_phdr_info* info, std::size_t, void* data) {
    auto& walk = *static_cast<TModuleWalk*>(data);
    std::uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
            lowest = std::min<std::uintptr_t>(lowest, info->dlpi_phdr[i].p_vaddr);
    if (lowest == UINTPTR_MAX)
        return 0;
    TModuleInfo m;
    m.PreferredBase = lowest;
    // dlpi_addr is the shift between the file's addresses and memory, not the start itself. A
    // program linked at 0x400000 and not moved has a shift of 0, so both bases are 0x400000; a
    // library linked from 0 gets its shift as Base.
    m.Base = info->dlpi_addr + lowest;
    // The loader reports the main program first and with an empty name. Both conditions are
    // needed: a later unnamed object must not take the program's path and version.
    const bool program = walk.Modules.empty() && (!info->dlpi_name || !*info->dlpi_name);
    if (program) {
        m.Path = walk.ProgramPath;
        m.Version = walk.ProgramVersion;
        m.Description = walk.ProgramDescription;
    } else {
        m.Path = info->dlpi_name ? info->dlpi_name : "";
        if (m.Path.empty())
            return 0; // nothing to name it by
        char resolved[4096];
        // The loader may know a library by a short link name; realpath follows it to the real
        // file, whose name can carry a fuller version, as when libfoo.so.1 leads to
        // libfoo.so.1.2.3. If that fails, the name is used as given.
        m.Version = TSystemProbe::VersionFromFileName(
            realpath(m.Path.c_str(), resolved) ? std::string_view(resolved) : m.Path);
    }
    walk.Modules.push_back(std::move(m));
    return 0;
}

} // namespace

TSystemInfo TSystemProbe::ParseSystem(std::string_view osRelease, std::string_view sysname,
                                      std::string_view release, std::string_view version) {
    TSystemInfo s;
    s.Name = std::string(sysname);
    s.Product = OsReleaseValue(osRelease, "PRETTY_NAME");
    if (s.Product.empty()) {
        s.Product = OsReleaseValue(osRelease, "NAME");
        const std::string v = OsReleaseValue(osRelease, "VERSION");
        if (!v.empty())
            s.Product += (s.Product.empty() ? "" : " ") + v;
    }
    int* parts[] = {&s.Major, &s.Minor};
    std::string_view rest = release;
    // Up to three numbers joined by dots are read, and the first other character ends the loop. A
    // release of 6.8-rc1 sets 6 and 8 and leaves Build at 0.
    for (int i = 0; i < 3; ++i) {
        std::size_t used = 0;
        const auto n = LeadingNumber(rest, used);
        if (used == 0)
            break;
        if (i < 2)
            *parts[i] = static_cast<int>(n);
        else
            s.Build = static_cast<unsigned>(n);
        rest.remove_prefix(used);
        if (rest.empty() || rest.front() != '.')
            break;
        rest.remove_prefix(1);
    }
    s.ServicePack = std::string(version);
    return s;
}

TProcessorInfo TSystemProbe::ParseCpuInfo(std::string_view cpuinfo) {
    TProcessorInfo p;
    p.Vendor = std::string(Field(cpuinfo, "vendor_id", ':'));
    p.Name = std::string(Field(cpuinfo, "model name", ':'));
    // Copied because strtod needs a terminated string, which a view into the file text is not.
    const std::string mhz(Field(cpuinfo, "cpu MHz", ':'));
    if (!mhz.empty())
        p.MHz = static_cast<int>(std::lround(std::strtod(mhz.c_str(), nullptr)));
    std::string_view flags = Field(cpuinfo, "flags", ':');
    while (!flags.empty()) {
        const auto end = flags.find(' ');
        if (end != 0)
            p.Flags.emplace_back(flags.substr(0, end));
        if (end == std::string_view::npos)
            break;
        flags.remove_prefix(end + 1);
    }
    p.FdivBug = Field(cpuinfo, "fdiv_bug", ':') == "yes";
    return p;
}

TMemoryInfo TSystemProbe::ParseMemInfo(std::string_view meminfo) {
    TMemoryInfo m;
    m.TotalBytes = KiloBytesField(meminfo, "MemTotal");
    // The choice hangs on the field's text and not on its number, so a MemAvailable of 0 is
    // reported as 0.
    m.FreeBytes = Field(meminfo, "MemAvailable", ':').empty()
                      ? KiloBytesField(meminfo, "MemFree")
                      : KiloBytesField(meminfo, "MemAvailable");
    return m;
}

std::string TSystemProbe::VersionFromFileName(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto so = name.find(".so.");
    if (so == std::string_view::npos)
        return {};
    const std::string_view version = name.substr(so + 4);
    if (version.empty() || version.find_first_not_of("0123456789.") != std::string_view::npos)
        return {};
    return std::string(version);
}

std::string TSystemProbe::ReadTextFile(const char* path) {
    std::string text;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        // /proc files report a size of 0, so read until the end; a megabyte is far beyond them.
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (1u << 20))
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

TSystemInfo TSystemProbe::ReadSystem() {
    utsname u{};
    if (uname(&u) != 0)
        return {};
    std::string osRelease = ReadTextFile("/etc/os-release");
    if (osRelease.empty())
        osRelease = ReadTextFile("/usr/lib/os-release");
    return ParseSystem(osRelease, u.sysname, u.release, u.version);
}

TProcessorInfo TSystemProbe::ReadProcessor() {
    return ParseCpuInfo(ReadTextFile("/proc/cpuinfo"));
}

TMemoryInfo TSystemProbe::ReadMemory() {
    return ParseMemInfo(ReadTextFile("/proc/meminfo"));
}

std::vector<TModuleInfo> TSystemProbe::ReadModules(const std::string& programVersion,
                                                   const std::string& programDescription) {
    TModuleWalk walk;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    walk.ProgramPath = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
    walk.ProgramVersion = programVersion;
    walk.ProgramDescription = programDescription;
    dl_iterate_phdr(AddModule, &walk);
    // Sorted only after the walk, because AddModule recognises the program by the loader's own
    // order.
    std::sort(walk.Modules.begin(), walk.Modules.end(),
              [](const TModuleInfo& a, const TModuleInfo& b) { return a.Base < b.Base; });
    return walk.Modules;
}
