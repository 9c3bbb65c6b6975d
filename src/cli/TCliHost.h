#pragma once

#include "tree/TLoaderHost.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class TNodeStore;

// The loader's surroundings in the command-line tool: standard input stands in for the
// clipboard, the status bar is kept so that it can be printed, there is no recent list.
class TCliHost : public TLoaderHost {
public:
    // How much of standard input a load reads at most, unless the tool is told otherwise.
    static constexpr std::uint64_t kDefaultInputLimit = std::uint64_t{4} << 30;
    // The limit for every load of this run (the tool's --max-input setting).
    static void SetInputLimit(std::uint64_t bytes) noexcept;
    static std::uint64_t InputLimit() noexcept;

    explicit TCliHost(std::istream& in) : FIn(in) {}

    std::string Translate(std::string_view english) override;
    bool ClipboardText(std::string& text) override;
    void SetStatusText(int panel, std::string_view text) override;

    // Loads `file` ("-": the input stream, read up to InputLimit()) into `store` as the program
    // does: parse, and only when that gives a root object, build. False when the load failed;
    // the store is then untouched and Failure() holds the message.
    bool Load(const std::string& file, TNodeStore& store);
    const std::string& Failure() const { return FFailure; }
    // Load() for a command: on failure the message goes to `err` as its own line.
    bool LoadOrReport(const std::string& file, TNodeStore& store, std::ostream& err);

    const std::string& StatusText(int panel) const { return FStatus[panel == kPanelTotal ? 0 : 1]; }

private:
    std::istream& FIn;
    std::string FInput; // standard input, read before the loader asks for it
    std::string FFailure;
    std::string FStatus[2];
};
