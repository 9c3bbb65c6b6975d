#pragma once

#include <cstdint>

// Where the count of nodes on view goes after a filter run, a clearing or the hiding of empty
// nodes: the main window writes it as "Total Visible: %D" into its status bar.
class TVisibleCountStatus {
public:
    virtual ~TVisibleCountStatus() = default;
    virtual void ShowVisibleCount(std::uint32_t nodesOnView) = 0;
};
