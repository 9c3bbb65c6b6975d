#pragma once

#include <cstdio>

#include <sys/resource.h>

// The bytes of address space this process holds (VmSize): the base a test adds to when it sets
// an address-space limit (`ulimit -v`) for a child that is to run out of memory.
inline rlim_t AddressSpaceInUse() {
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    unsigned long long kib = 0;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmSize: %llu kB", &kib) == 1) {
            break;
        }
    }
    if (status) {
        std::fclose(status);
    }
    return static_cast<rlim_t>(kib) * 1024;
}
