#pragma once

// Loads the module that holds the window's code and runs it. The program holds the Qt-free core
// and starts with nothing of Qt loaded: loading Qt's libraries costs a start some 10 ms, which
// the parse of the document named on the command line (TStartedParse) spends reading instead.
// The module finds the core in the program, which exports it.
class TWindowModule {
public:
    // The entry point every window module exports, extern "C": it runs the window as main would
    // and gives the program's exit status.
    using TEntry = int (*)(int argc, char** argv);
    static constexpr const char* kEntryName = "HalvorenWindowMain";

    // Loads `module` (a file name: looked up in the program's own run path) and runs its entry
    // with main's arguments. When it cannot be loaded, says why on standard error and gives 1.
    static int Run(const char* module, int argc, char** argv);
};
