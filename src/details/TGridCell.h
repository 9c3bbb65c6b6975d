#pragma once

// A cell position of the details grid: column and row, both counting the fixed column and the
// header row as 0.
struct TGridCell {
    int Col = 0;
    int Row = 0;

    bool operator==(const TGridCell&) const = default;
};
