#pragma once

#include "details/TGridCell.h"
#include "details/TGridCells.h"
#include "tree/TNodeData.h"
#include "tree/TNodeStoreObserver.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class TDetailsHost;
class TNodeStore;

// The details grid kgrdNode without its widget: the selected nodes of the tree as rows, one
// column per child of each row's column source, drill-down through cells whose node has
// children, Back one level up, row sorting and the selected count. It reads the tree and
// changes only its selection, never the document.
//
// Node ids in the cells never outlive their nodes: the grid follows the store and resets
// itself (Clear) when a node is removed outside an update bracket, and at the end of a bracket
// that changed the structure unless every node it refers to is still there under the same
// parent with the same name (a sort keeps the grid). The window still clears it on New and
// before a new load, which may rebuild a tree with the same ids and names. While a bracket is open
// it reads nothing of the store (a worker may be filling it): painting shows the last button state
// and clicks and Back do nothing.
//
// Main thread only. The store and the host must outlive the grid.
class TNodeGrid : private TNodeStoreObserver {
public:
    // `host` nullptr: the silent default.
    explicit TNodeGrid(TNodeStore& store, TDetailsHost* host = nullptr);
    ~TNodeGrid() override;
    TNodeGrid(const TNodeGrid&) = delete;
    TNodeGrid& operator=(const TNodeGrid&) = delete;

    TNodeStore& Store() const { return FStore; }
    TGridCells& Cells() { return FCells; }
    const TGridCells& Cells() const { return FCells; }

    // The tree's selected nodes in tree order, leaving out every one with a selected ancestor.
    static std::vector<TNodeId> RowNodes(const TNodeStore& store);

    // Clears every cell, then fills row i + 1 from rows[i] (with the row count set to the
    // number of rows plus 1 when there is any) and fits the columns to their contents.
    void RebuildDetails(const std::vector<TNodeId>& rows);
    // Fills row `rowIndex` + 1 from `node`. The column source is the node when it has children,
    // else its parent unless that is the invisible root, else none; a source sets the column
    // count to its child count plus 1 and writes the header cells with its children's names.
    // Nothing for a row outside the grid or a node that is not in the tree.
    void RebuildDetails(TNodeId node, int rowIndex);

    // Paints cell (col, row) as far as the logic goes: true when a button face belongs under
    // the text. Sets the cell's Navigable to whether its node has children.
    bool kgrdNodeDrawCell(int col, int row);

    // A click. `anchors` holds the anchor cell of each selected range, in order. With fewer
    // than 2 ranges the first anchor counts, otherwise every one in turn: a cell painted as a
    // button selects its node alone in the tree, each navigation replacing the one before.
    // The targets are all taken before the first navigation, since the tree's change event may
    // rebuild the grid at once. True when it navigated.
    bool kgrdNodeClick(const std::vector<TGridCell>& anchors);

    // Natural order of the two cells' texts.
    int kgrdNodeCompareCells(int col1, int row1, int col2, int row2) const;

    // A click on column `col`'s header: sorts the rows (the header row stays) by that column,
    // ascending the first time and flipping while the same column is clicked again.
    void SortRows(int col);
    // -1 when the rows are in the order of the last rebuild.
    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }

    // Back: takes the node of the last visible cell, and selects the parent of that node's
    // parent alone (clearing the selection first; the invisible root leaves it empty).
    void DoBackDetails();
    // True exactly when Back gets as far as changing the selection.
    bool CanGoBackDetails() const;

    // The tree's selection changed (`node`: the node told, kNoNode for none).
    void vtJSONChange(TNodeId node);
    // The tree's focused node or column changed; a rebuild from the Name column (or none)
    // forgets the node remembered by Select Childs.
    void vtJSONFocusChanged(TNodeId node, int column);
    // "Selected: %D" with the tree's selected count into the host's status bar.
    void UpdateSelectedCount();

    // Back to a new grid: 2 columns and 2 rows, every cell empty.
    void Clear();

protected:
    // The cell Back starts from: the last visible column and row. The widget knows which are
    // hidden; by default every one is visible.
    virtual TGridCell LastVisibleCell() const;

private:
    std::uint32_t SourceBlock(TNodeId source, bool shared);
    // The node Back would select, or kNoNode with `reached` false when it would do nothing.
    TNodeId BackTarget(bool& reached) const;
    bool StillValid() const;

    // --- TNodeStoreObserver ---
    void NodeAboutToBeRemoved(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void BeginReset() override;
    void EndReset(unsigned changes) override;

    TNodeStore& FStore;
    TDetailsHost& FHost;
    TGridCells FCells;
    bool FFrozen = false;
    int FSortColumn = -1;
    bool FSortAscending = true;
    // Blocks of parents that several scalar rows share, valid while the store is unchanged.
    std::unordered_map<TNodeId, std::uint32_t> FParentBlocks;
    std::uint64_t FParentBlocksStamp = 0;
};
