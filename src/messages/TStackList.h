#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One frame of a stack list, with what is known about its place.
struct TStackEntry {
    std::uintptr_t Address = 0;
    std::string Module;              // path of the file holding the address; empty when unknown
    std::uintptr_t ModuleOffset = 0; // Address less the module's load base
    std::string Function;            // demangled; empty when the file has no name for it
    std::string File;                // source file, from debug information
    unsigned Line = 0;               // 0 when there is no debug information
};

class TStackList {
public:
    // Names every frame: module and offset from the dynamic loader, function, file and line from
    // the symbol table and the debug information of the module where they exist.
    static std::vector<TStackEntry> Symbolise(const std::vector<std::uintptr_t>& frames);
};
