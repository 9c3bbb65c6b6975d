#include "messages/TStackList.h"

#define BOOST_STACKTRACE_LINK
#include <boost/stacktrace/frame.hpp>

#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>

namespace {

std::string Demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

} // namespace

std::vector<TStackEntry> TStackList::Symbolise(const std::vector<std::uintptr_t>& frames) {
    std::vector<TStackEntry> entries;
    entries.reserve(frames.size());
    for (std::uintptr_t address : frames) {
        TStackEntry e;
        e.Address = address;
        // Every frame holds a return address, just past its call. After a call that does not
        // return (a throw) that can be the first byte of the next function, so the place is
        // looked up one byte earlier, inside the call.
        const std::uintptr_t inside = address > 0 ? address - 1 : address;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(inside), &info) != 0) {
            if (info.dli_fname)
                e.Module = info.dli_fname;
            e.ModuleOffset = address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        }
        const boost::stacktrace::frame frame(reinterpret_cast<const void*>(inside));
        e.Function = frame.name();
        if (e.Function.empty() && info.dli_sname)
            e.Function = Demangled(info.dli_sname);
        e.Line = static_cast<unsigned>(frame.source_line());
        if (e.Line != 0)
            e.File = frame.source_file();
        entries.push_back(std::move(e));
    }
    return entries;
}
