#pragma once

#include "json/TPageMemory.h"

#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Running out of memory, played by an address-space limit (`ulimit -v`) in a child process, so
// that the test program itself keeps all the room it had.

// The bytes of address space this process holds (VmSize).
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

// Limits this process to what it holds now and `room` bytes more. Ranges kept for reuse are
// given back first: they would be given back when the limit is reached, making more room.
inline void LimitAddressSpace(rlim_t room) {
    TPageMemory::GiveBackSpares();
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = AddressSpaceInUse() + room;
    setrlimit(RLIMIT_AS, &limit);
}

// Runs `body` in a child process and tells whether it gave true there; an exception out of it,
// or the child's death, counts as false. The child ends without unwinding the test program.
inline bool PassesInAChild(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            ok = false;
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
