#pragma once

#include "details/TCellData.h"
#include "details/TGridCell.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TGridCellsListener;

// The cells of the details grid: row 0 is the header row, column 0 the fixed column of names.
// A row (from 1) holds its name in column 0 and, from column 1 on, the cells of one value
// block: the children of the row's column source, each with its name (for the header), its
// value text and its TCellData. Rows with the same column source share one block, so a
// thousand selected siblings do not copy their parent's children a thousand times; cells that
// share a block share their TCellData too.
//
// The counts behave as a grid's: a smaller column count drops the cells beyond it from every
// row written so far, and growing again brings empty cells back, not the dropped ones.
// Shrinking is settled lazily, so writing row after row stays linear.
//
// Texts are copies; the views handed out stay valid until the next change of the cells.
// Every change outside an update bracket is a bracket of its own for the listener.
class TGridCells {
public:
    static constexpr int kInitialCols = 2;
    static constexpr int kInitialRows = 2;
    static constexpr std::uint32_t kNoBlock = ~std::uint32_t{0};

    TGridCells();
    TGridCells(const TGridCells&) = delete;
    TGridCells& operator=(const TGridCells&) = delete;

    // Not owned; nullptr for none.
    void SetListener(TGridCellsListener* listener) { FListener = listener; }

    // --- Counts (at least 1: the fixed column, the header row) ---
    int ColCount() const { return FColCount; }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    void SetColCount(int count);
    // New rows are empty; rows beyond the count go with their cells.
    void SetRowCount(int count);

    // --- Reading (empty / nullptr outside the grid or for an empty cell) ---
    std::string_view Text(int col, int row) const;
    std::string_view Text(TGridCell cell) const { return Text(cell.Col, cell.Row); }
    // Only value cells (column and row from 1) carry an object.
    TCellData* Object(int col, int row);
    const TCellData* Object(int col, int row) const;
    TCellData* Object(TGridCell cell) { return Object(cell.Col, cell.Row); }
    // True while any cell refers to a node.
    bool HasObjects() const { return !FBlockCells.empty(); }

    // --- Value blocks ---
    // Starts a block for the children of `source`; cells are added to the newest block.
    std::uint32_t AddBlock(TNodeId source);
    void AddBlockCell(std::string_view name, std::string_view value, TNodeId node);
    std::uint32_t BlockCount() const { return static_cast<std::uint32_t>(FBlocks.size()); }
    TNodeId BlockSource(std::uint32_t block) const { return FBlocks[block].Source; }
    std::uint32_t BlockSize(std::uint32_t block) const { return FBlocks[block].Size; }
    // The name, value and object of the block's `index`-th cell.
    std::string_view BlockName(std::uint32_t block, std::uint32_t index) const;
    const TCellData& BlockObject(std::uint32_t block, std::uint32_t index) const;

    // --- Writing rows ---
    // Cell (0, row).
    void SetRowName(int row, std::string_view name);
    // The row's value cells become the block's, as far as the column count reaches now.
    void SetRowBlock(int row, std::uint32_t block);
    // The header cells (1, 0), (2, 0), ... become the block's names.
    void SetHeaderBlock(std::uint32_t block);

    // Empties every cell and frees their objects; the counts stay.
    void ClearGrid();
    // ClearGrid and back to the counts of a new grid.
    void Reset();

    // Reorders rows 1.. by `compare` (negative: the first row goes first), keeping the order of
    // rows that compare equal; the header row stays. Whole rows move.
    void SortRows(const std::function<int(int, int)>& compare, bool ascending);

    // Calls `visit(col, text)` for the value cells rows show, once for each cell of a block that
    // several rows share, so fitting columns costs what the distinct cells cost. With more than
    // `maxBlocks` blocks only those of the first and the last rows are visited.
    void VisitShownCells(std::uint32_t maxBlocks,
                         const std::function<void(int, std::string_view)>& visit) const;

    // Asks the listener to fit the columns to their contents (inside a bracket: once it closes).
    void FitToContents();

    // --- Update bracket (nests; the listener hears the outermost pair) ---
    void BeginUpdate();
    void EndUpdate();

    class TUpdate {
    public:
        explicit TUpdate(TGridCells& cells) : FCells(cells) { FCells.BeginUpdate(); }
        ~TUpdate() { FCells.EndUpdate(); }
        TUpdate(const TUpdate&) = delete;
        TUpdate& operator=(const TUpdate&) = delete;

    private:
        TGridCells& FCells;
    };

private:
    struct TTextRef {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    struct TBlock {
        std::uint32_t First = 0;
        std::uint32_t Size = 0;
        TNodeId Source = kNoNode;
    };
    struct TBlockCell {
        TTextRef Name;
        TTextRef Value;
        TCellData Object;
    };
    // Row 0 uses Block and Limit for the header cells; its Name is the empty corner.
    struct TRow {
        TTextRef Name;
        std::uint32_t Block = kNoBlock;
        std::uint32_t Limit = 0; // value cells shown, before later shrinks are settled
        std::uint32_t Stamp = 0; // FShrinks.size() when the block was set
    };

    TTextRef Keep(std::string_view text);
    std::string_view View(TTextRef ref) const { return {FText.data() + ref.Offset, ref.Length}; }
    // The block cell shown at (col, row), nullptr for none.
    const TBlockCell* Cell(int col, int row) const;
    // Applies the shrinks of the column count to the rows written before them.
    void Settle() const;

    int FColCount = kInitialCols;
    mutable std::vector<TRow> FRows;
    // Smaller column counts set since the last settling, in order.
    mutable std::vector<int> FShrinks;
    std::string FText;
    std::vector<TBlock> FBlocks;
    std::vector<TBlockCell> FBlockCells;
    int FUpdateDepth = 0;
    bool FFitPending = false;
    TGridCellsListener* FListener = nullptr;
};
