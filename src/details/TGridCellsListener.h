#pragma once

// Follows a TGridCells for a view. A change of any size is told as one pair: the view must not
// read the cells between CellsAboutToChange and CellsChanged.
class TGridCellsListener {
public:
    virtual ~TGridCellsListener() = default;

    virtual void CellsAboutToChange() {}
    virtual void CellsChanged() {}
    // Every column, the fixed one and the header texts included, should fit its contents.
    virtual void FitToContentsRequested() {}
};
