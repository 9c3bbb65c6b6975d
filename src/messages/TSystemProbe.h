#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the exception report tells about the machine, and where Linux keeps it. Every Parse*
// function reads the text of one system file, so it can be tested with fixed texts; the Read*
// functions take the live files and never fail: what cannot be read stays empty or zero.

struct TSystemInfo {
    std::string Name;    // the kernel's name, "Linux"
    std::string Product; // the distribution's PRETTY_NAME (or NAME VERSION)
    int Major = 0;       // kernel release 6.1.0-18-amd64 gives 6, 1 and build 0
    int Minor = 0;
    unsigned Build = 0;
    std::string ServicePack; // the kernel's version text, "#1 SMP PREEMPT_DYNAMIC Debian ..."
};

struct TProcessorInfo {
    std::string Vendor;             // vendor_id
    std::string Name;               // model name
    int MHz = 0;                    // cpu MHz, rounded
    std::vector<std::string> Flags; // the flags line, split
    bool FdivBug = false;
};

struct TMemoryInfo {
    std::uint64_t TotalBytes = 0;
    std::uint64_t FreeBytes = 0; // MemAvailable, or MemFree on kernels without it
};

struct TModuleInfo {
    std::uintptr_t Base = 0;          // where its first segment is mapped
    std::uintptr_t PreferredBase = 0; // where the file asks to be mapped (0 for most libraries)
    std::string Path;
    std::string Version; // from a versioned file name (libfoo.so.1.2.3 gives 1.2.3); may be empty
    std::string Description;
};

class TSystemProbe {
public:
    static TSystemInfo ParseSystem(std::string_view osRelease, std::string_view sysname,
                                   std::string_view release, std::string_view version);
    static TProcessorInfo ParseCpuInfo(std::string_view cpuinfo);
    static TMemoryInfo ParseMemInfo(std::string_view meminfo);
    // "1.2.3" for ".../libfoo.so.1.2.3"; empty for a name without a version after ".so.".
    static std::string VersionFromFileName(std::string_view path);

    static TSystemInfo ReadSystem();
    static TProcessorInfo ReadProcessor();
    static TMemoryInfo ReadMemory();
    // Every object the dynamic loader has mapped, in ascending order of Base. The program itself
    // is named by the path of its executable and takes `programVersion`/`programDescription`.
    static std::vector<TModuleInfo> ReadModules(const std::string& programVersion,
                                                const std::string& programDescription);
    // The whole of a small file; empty when it cannot be read.
    static std::string ReadTextFile(const char* path);
};
