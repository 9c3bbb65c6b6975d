/*
 * Runs one command of the command-line tool and returns its exit status. An optional input limit
 * is taken off the front of the arguments and set in TCliHost, then the command is chosen by its
 * name together with its number of arguments and given the streams. A combination that fits no
 * command falls through to the usage text on the error stream. Standard exceptions thrown by a
 * command become one line there and the failure status.
 */
#include "cli/TCliApp.h"

#include "cli/TCliFields.h"
#include "cli/TCliFilter.h"
#include "cli/TFindCommand.h"
#include "cli/TPathCommand.h"
#include "cli/TSaveCommand.h"
#include "cli/TStatsCommand.h"
#include "cli/TTreeCommand.h"
#include "find/TFindMatcher.h"

#include "cli/TCliHost.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <ostream>
#include <string_view>

#ifndef HALVOREN_VERSION
// Used when the build defines no version. It must be a string literal, as Version() joins it to a
// string.
#define HALVOREN_VERSION "0"
#endif

// Streams cannot be copied, so the object refers to the caller's, which must outlive it.
TCliApp::TCliApp(std::istream& in, std::ostream& out, std::ostream& err)
    : FIn(in), FOut(out), FErr(err) {}

std::string TCliApp::Usage() {
    return "Usage: halvoren-json-cli [--max-input=BYTES] COMMAND ARGUMENTS\n"
           "\n"
           "Commands:\n"
           "  tree FILE                    print one line per node in tree order: level, type,\n"
           "                               name, value and child count, separated by TAB\n"
           "  stats FILE                   print the node totals after loading\n"
           "  save IN OUT [--utf8|--ansi]  load IN and write it to OUT as JSON text\n"
           "                               (UTF-8 unless --ansi)\n"
           "  filter FILE EXPR             apply the filter expression EXPR and print the\n"
           "                               nodes left visible, as tree does\n"
           "  fields FILE                  print the field keys (level.name) of the document\n"
           "  path FILE                    print every node's jq path and its value as JSON,\n"
           "                               separated by TAB\n"
           "  find FILE TEXT [--regex] [--case]\n"
           "                               print the jq paths of the nodes whose name or value\n"
           "                               contains TEXT (any case unless --case; --regex:\n"
           "                               TEXT is a regular expression)\n"
           "  --help                       show this text\n"
           "  --version                    show the version\n"
           "\n"
           "FILE (or IN) - reads standard input, at most BYTES of it (default 4 GiB; a\n"
           "suffix K, M or G counts in 1024s). FILE must be a regular file. A file that does\n"
           "not load gives \"Invalid JSON Format\" and a line with what went wrong where, and\n"
           "exit status 1; wrong usage gives exit status 2.\n";
}

std::string TCliApp::Version() {
    return std::string("halvoren-json-cli ") + HALVOREN_VERSION + "\n";
}

// Returns the status so that callers can leave with it directly. The text goes to the error
// stream, keeping it out of piped output; --help prints the same text to FOut.
int TCliApp::WrongUsage() {
    FErr << Usage();
    FErr.flush();
    return kUsage;
}

namespace {

// BYTES of --max-input: digits and an optional K, M or G; false when it is not that.
bool ParseBytes(std::string_view text, std::uint64_t& bytes) {
    std::uint64_t scale = 1;
    // Calling back() on an empty view is undefined, hence the test.
    if (!text.empty()) {
        switch (text.back()) {
        case 'K':
        case 'k':
            scale = std::uint64_t{1} << 10;
            break;
        case 'M':
        case 'm':
            scale = std::uint64_t{1} << 20;
            break;
        case 'G':
        case 'g':
            scale = std::uint64_t{1} << 30;
            break;
        default:
            break;
        }
        // A scale still at 1 means that no suffix was found and the last character stays: "4G"
        // becomes "4", while "4x" is kept whole and refused below.
        if (scale != 1) {
            text.remove_suffix(1);
        }
    }
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A lone "K" is empty by now, and "12x" stops short of the end. Dividing the maximum tests the
    // product without overflowing: with G the largest number accepted is 17179869183.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        value > std::numeric_limits<std::uint64_t>::max() / scale) {
        return false;
    }
    // Written on success alone, so a refused text leaves the caller's value as it was.
    bytes = value * scale;
    return true;
}

} // namespace

int TCliApp::Run(const std::vector<std::string>& all) {
    // A copy, so that the option can be erased and the command is then at index 0.
    std::vector<std::string> args = all;
    constexpr std::string_view limitOption = "--max-input=";
    // The limit lives outside this object, so it is reset first; otherwise one from an earlier run
    // could carry over.
    TCliHost::SetInputLimit(TCliHost::kDefaultInputLimit);
    // Recognised in first place only; after the command it counts as an ordinary argument.
    if (!args.empty() && std::string_view(args[0]).starts_with(limitOption)) {
        std::uint64_t bytes = 0;
        if (!ParseBytes(std::string_view(args[0]).substr(limitOption.size()), bytes)) {
            return WrongUsage();
        }
        TCliHost::SetInputLimit(bytes);
        args.erase(args.begin());
    }
    if (args.empty()) {
        return WrongUsage();
    }
    // Taken after the erase above, which would have invalidated a reference into the vector.
    const std::string& command = args[0];
    try {
        if (command == "--help" && args.size() == 1) {
            FOut << Usage();
            FOut.flush();
            return kOk;
        }
        if (command == "--version" && args.size() == 1) {
            FOut << Version();
            FOut.flush();
            return kOk;
        }
        // The counts include the command itself, so 2 means one argument.
        if (command == "tree" && args.size() == 2) {
            return TTreeCommand::Run(args[1], FIn, FOut, FErr);
        }
        if (command == "stats" && args.size() == 2) {
            return TStatsCommand::Run(args[1], FIn, FOut, FErr);
        }
        if (command == "filter" && args.size() == 3) {
            return TCliFilter::Run(args[1], args[2], FIn, FOut, FErr);
        }
        if (command == "fields" && args.size() == 2) {
            return TCliFields::Run(args[1], FIn, FOut, FErr);
        }
        if (command == "path" && args.size() == 2) {
            return TPathCommand::Run(args[1], FIn, FOut, FErr);
        }
        if (command == "find" && args.size() >= 3 && args.size() <= 5) {
            TFindOptions options;
            // Taken as it stands, even if it looks like an option: "find FILE --case" searches for
            // the text "--case".
            options.Text = args[2];
            options.SearchHidden = true;
            for (std::size_t i = 3; i < args.size(); ++i) {
                // An option given twice fails its second test and ends in the usage text, as an
                // unknown one does.
                if (args[i] == "--regex" && !options.Regex) {
                    options.Regex = true;
                } else if (args[i] == "--case" && !options.CaseSensitive) {
                    options.CaseSensitive = true;
                } else {
                    return WrongUsage();
                }
            }
            return TFindCommand::Run(args[1], options, FIn, FOut, FErr);
        }
        if (command == "save" && (args.size() == 3 || args.size() == 4)) {
            bool utf8 = true;
            if (args.size() == 4) {
                if (args[3] == "--ansi") {
                    utf8 = false;
                } else if (args[3] != "--utf8") {
                    return WrongUsage();
                }
            }
            // Gets no FOut, since the result goes to the file named by the second argument.
            return TSaveCommand::Run(args[1], args[2], utf8, FIn, FErr);
        }
    } catch (const std::exception& e) {
        FErr << e.what() << '\n';
        FErr.flush();
        return kFailed;
    }
    // Reached by an unknown command or a wrong count, such as "tree" without a file.
    return WrongUsage();
}
