#include "app/TWindowModule.h"

#include <dlfcn.h>

#include <cstdio>

int TWindowModule::Run(const char* module, int argc, char** argv) {
    // Every symbol of the module is bound now: a missing one is reported here, not in the
    // middle of the session.
    void* handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s: cannot load the window: %s\n", argc > 0 ? argv[0] : "",
                     dlerror());
        return 1;
    }
    const auto entry = reinterpret_cast<TEntry>(dlsym(handle, kEntryName));
    if (!entry) {
        std::fprintf(stderr, "%s: cannot load the window: %s\n", argc > 0 ? argv[0] : "",
                     dlerror());
        return 1;
    }
    // The module stays loaded to the end of the process: Qt's and the core's exit handlers may
    // still run its code.
    return entry(argc, argv);
}
