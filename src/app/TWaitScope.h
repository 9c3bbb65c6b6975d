#pragma once

#include <cstdint>
#include <memory>

class TProgressSink;

// The please-wait window around a step the main thread does on its own (no job runner): Expand
// All, Collapse All, a filter run and clearing it, which lay the whole tree out again. The window
// shows, with the default caption, only when the tree is large enough for the step to take longer
// than half a second, and closes when the scope ends. The main thread is busy meanwhile, so the
// spinner stands still; the window says that the program is working, not how far it is.
// Main thread only.
class TWaitScope {
public:
    // From about this many nodes such a step takes half a second: bench_view measures Expand
    // All at about a second for 1,000,000 nodes and 4 s for the 6,200,000 of the 100 MB records
    // document, linear in the rows the view lays out.
    static constexpr std::uint32_t kDefaultNodes = 500'000;
    // How long the scope waits for the window to reach the screen before the step starts
    // anyway: a window manager takes a few milliseconds; one that never maps it costs this once.
    static constexpr int kMapWaitMs = 250;

    // Shows the window when `nodes` reaches the threshold, and returns once it is on the screen.
    explicit TWaitScope(std::uint32_t nodes);
    ~TWaitScope();
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;

    bool Shown() const { return FSink != nullptr; }

    // The node count from which the window shows (tests lower it; 0 puts the default back).
    static void SetThreshold(std::uint32_t nodes);
    static std::uint32_t Threshold();

private:
    std::unique_ptr<TProgressSink> FSink;
};
