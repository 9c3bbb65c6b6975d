#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// halvoren-json-cli: reads the command line and runs one command.
//
//   tree FILE                     one line per node in tree order
//   stats FILE                    "Total: N" and "Total Visible: N"
//   save IN OUT [--utf8|--ansi]   load IN, write it to OUT (UTF-8 unless --ansi)
//   filter FILE EXPR              the nodes a filter leaves visible, in the tree format
//   fields FILE                   the document's field keys
//   path FILE                     every node's jq path and value
//   find FILE TEXT [--regex] [--case]   the jq paths of the matching nodes
//   --help, --version
//
// FILE (and IN) "-" is standard input, taken as the clipboard text would be. Exit codes: 0 done,
// 1 a load or save that failed ("Invalid JSON Format" or the save's message on the error
// stream), 2 wrong usage (the usage on the error stream).
class TCliApp {
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;
    static constexpr int kUsage = 2;

    TCliApp(std::istream& in, std::ostream& out, std::ostream& err);

    // `args` without the program name.
    int Run(const std::vector<std::string>& args);

    static std::string Usage();
    static std::string Version();

private:
    int WrongUsage();

    std::istream& FIn;
    std::ostream& FOut;
    std::ostream& FErr;
};
