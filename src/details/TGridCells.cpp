/*
 * Stores the grid as rows that point at blocks of cells, with the texts in one string addressed by
 * offset and length. A caller adds a block, appends its cells and then assigns it to a row;
 * reading goes from row to block to cell. A cut in the column count is only logged in FShrinks,
 * and Settle applies the log to the rows before their limits are read. Changes sit in nested
 * update brackets, so the listener is told once before the outermost one and once after it.
 */
#include "details/TGridCells.h"

#include "details/TGridCellsListener.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

TGridCells::TGridCells() : FRows(kInitialRows) {}

TGridCells::TTextRef TGridCells::Keep(std::string_view text) {
    // Comparing with the room left avoids an overflowing sum, and keeps offsets and lengths within
    // 32 bits.
    if (text.size() > std::numeric_limits<std::uint32_t>::max() - FText.size()) {
        throw std::length_error("details grid texts too large");
    }
    const TTextRef ref{static_cast<std::uint32_t>(FText.size()),
                       static_cast<std::uint32_t>(text.size())};
    FText.append(text);
    return ref;
}

// --- Counts ---

void TGridCells::SetColCount(int count) {
    count = std::max(count, 1);
    if (count == FColCount) {
        return;
    }
    TUpdate update(*this);
    if (count < FColCount) {
        // Logging costs the same however many rows there are. Widening logs nothing and brings no
        // cells back: a row of five cells taken from 6 columns to 3 and back to 6 shows two until
        // its block is set again.
        FShrinks.push_back(count);
    }
    FColCount = count;
}

void TGridCells::SetRowCount(int count) {
    count = std::max(count, 1);
    if (count == RowCount()) {
        return;
    }
    TUpdate update(*this);
    FRows.resize(static_cast<std::size_t>(count));
}

// A row's Stamp is the number of shrinks logged when it got its block, so only those from
// FShrinks[Stamp] on concern it. Shrinks to 5, 3 and 4 become 3, 3, 4: stamps 0 and 1 limit a row
// to 2 cells, stamp 2 to 3 cells, and stamp 3 leaves it alone. The one taken off is the fixed
// column.
void TGridCells::Settle() const {
    if (FShrinks.empty()) {
        return;
    }
    // After this, FShrinks[i] is the smallest count set at or after the i-th shrink.
    for (std::size_t i = FShrinks.size() - 1; i > 0; --i) {
        FShrinks[i - 1] = std::min(FShrinks[i - 1], FShrinks[i]);
    }
    for (TRow& row : FRows) {
        if (row.Block != kNoBlock && row.Stamp < FShrinks.size()) {
            row.Limit = std::min<std::uint32_t>(
                row.Limit, static_cast<std::uint32_t>(FShrinks[row.Stamp] - 1));
        }
        // The log is about to be emptied, so stamps must count from its new start.
        row.Stamp = 0;
    }
    FShrinks.clear();
}

// --- Reading ---

const TGridCells::TBlockCell* TGridCells::Cell(int col, int row) const {
    if (col < 1 || col >= FColCount || row < 0 || row >= RowCount()) {
        return nullptr;
    }
    Settle();
    const TRow& r = FRows[static_cast<std::size_t>(row)];
    const auto index = static_cast<std::uint32_t>(col - 1);
    if (r.Block == kNoBlock || index >= r.Limit) {
        return nullptr;
    }
    // The pointer goes into the shared cell vector, so adding or clearing cells can invalidate it.
    return &FBlockCells[FBlocks[r.Block].First + index];
}

std::string_view TGridCells::Text(int col, int row) const {
    if (col == 0 && row >= 0 && row < RowCount()) {
        return View(FRows[static_cast<std::size_t>(row)].Name);
    }
    const TBlockCell* cell = Cell(col, row);
    if (!cell) {
        return {};
    }
    return View(row == 0 ? cell->Name : cell->Value);
}

const TCellData* TGridCells::Object(int col, int row) const {
    if (row < 1) {
        return nullptr; // header cells carry text only
    }
    const TBlockCell* cell = Cell(col, row);
    return cell ? &cell->Object : nullptr;
}

TCellData* TGridCells::Object(int col, int row) {
    return const_cast<TCellData*>(static_cast<const TGridCells&>(*this).Object(col, row));
}

// --- Value blocks ---

std::uint32_t TGridCells::AddBlock(TNodeId source) {
    TUpdate update(*this);
    FBlocks.push_back({static_cast<std::uint32_t>(FBlockCells.size()), 0, source});
    return static_cast<std::uint32_t>(FBlocks.size() - 1);
}

// Cells go to the newest block only. A block is a contiguous range, so it can no longer grow once
// another has been added.
void TGridCells::AddBlockCell(std::string_view name, std::string_view value, TNodeId node) {
    if (FBlocks.empty()) {
        throw std::logic_error("no value block to add a cell to");
    }
    TUpdate update(*this);
    TBlockCell cell;
    cell.Name = Keep(name);
    cell.Value = Keep(value);
    cell.Object = TCellData(node);
    FBlockCells.push_back(cell);
    ++FBlocks.back().Size;
}

std::string_view TGridCells::BlockName(std::uint32_t block, std::uint32_t index) const {
    return View(FBlockCells.at(FBlocks.at(block).First + index).Name);
}

const TCellData& TGridCells::BlockObject(std::uint32_t block, std::uint32_t index) const {
    return FBlockCells.at(FBlocks.at(block).First + index).Object;
}

// --- Writing rows ---

void TGridCells::SetRowName(int row, std::string_view name) {
    if (row < 0 || row >= RowCount()) {
        throw std::out_of_range("no such row in the details grid");
    }
    TUpdate update(*this);
    FRows[static_cast<std::size_t>(row)].Name = Keep(name);
}

void TGridCells::SetRowBlock(int row, std::uint32_t block) {
    if (row < 0 || row >= RowCount()) {
        throw std::out_of_range("no such row in the details grid");
    }
    if (block != kNoBlock && block >= FBlocks.size()) {
        throw std::out_of_range("no such value block");
    }
    TUpdate update(*this);
    TRow& r = FRows[static_cast<std::size_t>(row)];
    r.Block = block;
    // The size is read now, so a block must be filled before it is given to a row; cells added
    // later stay beyond the limit.
    r.Limit = block == kNoBlock
                  ? 0
                  : std::min<std::uint32_t>(FBlocks[block].Size,
                                            static_cast<std::uint32_t>(FColCount - 1));
    // The limit already respects the current column count, so only shrinks logged after this may
    // cut it.
    r.Stamp = static_cast<std::uint32_t>(FShrinks.size());
}

void TGridCells::SetHeaderBlock(std::uint32_t block) {
    SetRowBlock(0, block);
}

// Empties the cells but keeps both counts. The rows are blanked along with the storage because
// their text offsets and block numbers would otherwise point at nothing.
void TGridCells::ClearGrid() {
    TUpdate update(*this);
    for (TRow& row : FRows) {
        row = TRow{};
    }
    FShrinks.clear();
    FText.clear();
    FBlocks.clear();
    FBlockCells.clear();
}

void TGridCells::Reset() {
    // This outer bracket joins ClearGrid's own, so the listener sees one change.
    TUpdate update(*this);
    ClearGrid();
    FColCount = kInitialCols;
    FRows.assign(kInitialRows, TRow{});
    // A grid of many rows should not keep its memory once it shows nothing.
    FRows.shrink_to_fit();
    FText.shrink_to_fit();
    FBlocks.shrink_to_fit();
    FBlockCells.shrink_to_fit();
}

// Sorts the rows below the header, which stays first. The comparison gets row numbers of the old
// order, and FRows keeps that order until the new vector is moved in, so it can read cells by
// them. Descending swaps the arguments instead of reversing the result, so equal rows keep their
// order either way.
void TGridCells::SortRows(const std::function<int(int, int)>& compare, bool ascending) {
    if (RowCount() < 3) {
        return;
    }
    TUpdate update(*this);
    Settle();
    std::vector<int> order(FRows.size() - 1);
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
    std::vector<TRow> rows;
    rows.reserve(FRows.size());
    rows.push_back(FRows[0]);
    for (const int i : order) {
        rows.push_back(FRows[static_cast<std::size_t>(i)]);
    }
    FRows = std::move(rows);
}

void TGridCells::VisitShownCells(std::uint32_t maxBlocks,
                                 const std::function<void(int, std::string_view)>& visit) const {
    Settle();
    // The widest limit of any data row using each block. A block that only the header uses stays
    // at 0 and is not visited.
    std::vector<std::uint32_t> shown(FBlocks.size(), 0);
    for (std::size_t r = 1; r < FRows.size(); ++r) {
        const TRow& row = FRows[r];
        if (row.Block != kNoBlock) {
            shown[row.Block] = std::max(shown[row.Block], row.Limit);
        }
    }
    const auto visitBlock = [&](std::size_t b) {
        const TBlock& block = FBlocks[b];
        for (std::uint32_t i = 0; i < shown[b]; ++i) {
            visit(static_cast<int>(i) + 1, View(FBlockCells[block.First + i].Value));
        }
    };
    // Blocks are made in row order, so the first and the last ones belong to those rows.
    const std::size_t count = FBlocks.size();
    // With 10 blocks and a maximum of 4, head is 2 and tail is 8, which visits blocks 0, 1, 8 and
    // 9. When all fit, tail equals count and the second loop does nothing.
    const std::size_t head = count <= maxBlocks ? count : maxBlocks / 2;
    const std::size_t tail = count <= maxBlocks ? count : count - (maxBlocks - head);
    for (std::size_t b = 0; b < head; ++b) {
        visitBlock(b);
    }
    for (std::size_t b = tail; b < count; ++b) {
        visitBlock(b);
    }
}

void TGridCells::FitToContents() {
    if (FUpdateDepth > 0) {
        FFitPending = true; // the view may only measure once the change is told
        return;
    }
    if (FListener) {
        FListener->FitToContentsRequested();
    }
}

// --- Update bracket ---

void TGridCells::BeginUpdate() {
    if (FUpdateDepth++ == 0 && FListener) {
        FListener->CellsAboutToChange();
    }
}

void TGridCells::EndUpdate() {
    if (FUpdateDepth == 0) {
        // An end without a begin is ignored, so the depth never goes below zero.
        return;
    }
    if (--FUpdateDepth > 0) {
        return;
    }
    if (FListener) {
        FListener->CellsChanged();
    }
    if (FFitPending) {
        // Cleared before the call. Several requests within one bracket thus reach the listener as
        // one, after CellsChanged.
        FFitPending = false;
        FitToContents();
    }
}
