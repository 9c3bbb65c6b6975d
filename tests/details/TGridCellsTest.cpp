/*
 * Exercises the cell table of the grid, where rows point to blocks of cells, column 0 holds the
 * row name and row 0 the header. A helper writes one row at a time and sets the column count
 * first, so each write may cut or widen what earlier rows show. A listener that logs its calls as
 * text checks that changes are bracketed and that fitting comes after them.
 */
#include "details/TGridCells.h"

#include "details/TGridCellsListener.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TListenerSpy : public TGridCellsListener {
public:
    explicit TListenerSpy(const TGridCells& cells) : FCells(cells) {}
    void CellsAboutToChange() override { Log += "<"; }
    void CellsChanged() override { Log += ">"; }
    // The view measures only after it was told of the change.
    void FitToContentsRequested() override { Log += "fit" + std::to_string(FCells.RowCount()); }
    std::string Log;

private:
    const TGridCells& FCells;
};

std::string Row(const TGridCells& cells, int row) {
    std::string out;
    for (int c = 0; c < cells.ColCount(); ++c) {
        out += (c ? "|" : "") + std::string(cells.Text(c, row));
    }
    return out;
}

// A row with `width` value cells named and valued after `tag`.
void WriteRow(TGridCells& cells, int row, const std::string& tag, int width) {
    // Column 0 is the name, hence the extra one. The count applies to the whole grid, so a narrow
    // row cuts the rows written before it.
    cells.SetColCount(width + 1);
    const std::uint32_t block = cells.AddBlock(static_cast<TNodeId>(row));
    for (int i = 0; i < width; ++i) {
        // Node ids are 100 * row + i, so an id tells where its cell was written: 401 is row 4,
        // second value.
        cells.AddBlockCell(tag + "h" + std::to_string(i), tag + std::to_string(i),
                           static_cast<TNodeId>(100 * row + i));
    }
    cells.SetRowName(row, tag);
    // Each call takes the header over, so row 0 shows the names of the row written last.
    cells.SetHeaderBlock(block);
    cells.SetRowBlock(row, block);
}

TEST(TGridCells, ShrinkingDropsCellsOfEarlierRowsAndGrowingDoesNotBringThemBack) {
    TGridCells cells;
    EXPECT_EQ(cells.ColCount(), 2);
    EXPECT_EQ(cells.RowCount(), 2);
    cells.SetRowCount(5);
    WriteRow(cells, 1, "a", 4);
    WriteRow(cells, 2, "b", 3);
    WriteRow(cells, 3, "c", 1);
    WriteRow(cells, 4, "d", 2);
    // The count went 5, 4, 2, 3. The 2 of row `c` cut `a` and `b` to one value each, and going
    // back to 3 leaves their second value empty.
    EXPECT_EQ(cells.ColCount(), 3);
    EXPECT_EQ(Row(cells, 0), "|dh0|dh1");
    EXPECT_EQ(Row(cells, 1), "a|a0|");
    EXPECT_EQ(Row(cells, 2), "b|b0|");
    EXPECT_EQ(Row(cells, 3), "c|c0|");
    EXPECT_EQ(Row(cells, 4), "d|d0|d1");
    cells.SetColCount(5);
    EXPECT_EQ(Row(cells, 1), "a|a0|||");
    EXPECT_EQ(Row(cells, 4), "d|d0|d1||");
    EXPECT_EQ(cells.Object(2, 4)->Node, 401u);
    EXPECT_EQ(cells.Object(2, 1), nullptr);
    EXPECT_EQ(cells.Object(1, 0), nullptr); // header cells carry no object
    // Reading outside the grid gives empty text or a null object instead of throwing.
    EXPECT_EQ(cells.Text(7, 1), "");
    EXPECT_EQ(cells.Text(1, 9), "");
    EXPECT_EQ(cells.Object(-1, -1), nullptr);
}

TEST(TGridCells, ClearKeepsTheCountsResetRestoresANewGrid) {
    TGridCells cells;
    TListenerSpy spy(cells);
    cells.SetListener(&spy);
    cells.SetRowCount(3);
    WriteRow(cells, 2, "x", 3);
    cells.ClearGrid();
    EXPECT_EQ(cells.ColCount(), 4);
    EXPECT_EQ(cells.RowCount(), 3);
    EXPECT_EQ(Row(cells, 2), "|||");
    EXPECT_FALSE(cells.HasObjects());
    cells.Reset();
    EXPECT_EQ(cells.ColCount(), 2);
    EXPECT_EQ(cells.RowCount(), 2);

    // A bracket is told once, and the fit comes after it.
    spy.Log.clear();
    {
        TGridCells::TUpdate update(cells);
        cells.SetRowCount(4);
        cells.FitToContents();
        WriteRow(cells, 1, "y", 2);
    }
    EXPECT_EQ(spy.Log, "<>fit4");
    // Unlike reads, these writes check their range: with 4 rows the last index is 3, and block 9
    // was never added.
    EXPECT_THROW(cells.SetRowName(4, "z"), std::out_of_range);
    EXPECT_THROW(cells.SetRowBlock(1, 9), std::out_of_range);
}

TEST(TGridCells, SortingMovesWholeRowsBelowTheHeader) {
    TGridCells cells;
    cells.SetRowCount(4);
    WriteRow(cells, 1, "b", 2);
    WriteRow(cells, 2, "c", 1); // narrows row 1 to one value cell
    WriteRow(cells, 3, "a", 2);
    const auto byName = [&](int x, int y) { return cells.Text(0, x).compare(cells.Text(0, y)); };
    cells.SortRows(byName, true);
    EXPECT_EQ(Row(cells, 0), "|ah0|ah1");
    EXPECT_EQ(Row(cells, 1), "a|a0|a1");
    EXPECT_EQ(Row(cells, 2), "b|b0|");
    EXPECT_EQ(Row(cells, 3), "c|c0|");
    // `c` was written at row 2, so finding node 200 at row 3 shows that objects move with the
    // text.
    EXPECT_EQ(cells.Object(1, 3)->Node, 200u);
    cells.SortRows(byName, false);
    EXPECT_EQ(Row(cells, 1), "c|c0|");
    EXPECT_EQ(Row(cells, 3), "a|a0|a1");
}

} // namespace

namespace {

TEST(TGridCells, FittingVisitsEachShownCellOnceAndSamplesManyRows) {
    TGridCells cells;
    cells.SetRowCount(6);
    WriteRow(cells, 1, "a", 3);
    WriteRow(cells, 2, "b", 1); // row 1 keeps one value cell
    // The third block added to a new grid has index 2, the number the shared rows pass below.
    WriteRow(cells, 3, "c", 2);
    // Rows 4 and 5 share row 3's block.
    cells.SetRowBlock(4, 2);
    cells.SetRowBlock(5, 2);
    std::string seen;
    cells.VisitShownCells(100, [&](int col, std::string_view text) {
        seen += std::to_string(col) + ":" + std::string(text) + " ";
    });
    // The block of `c` is visited once although rows 3 to 5 show it, and no header text appears.
    EXPECT_EQ(seen, "1:a0 1:b0 1:c0 2:c1 ");

    // Only the blocks of the first and the last rows when there are too many.
    seen.clear();
    cells.VisitShownCells(2, [&](int col, std::string_view text) {
        seen += std::to_string(col) + ":" + std::string(text) + " ";
    });
    EXPECT_EQ(seen, "1:a0 1:c0 2:c1 ");
    seen.clear();
    cells.VisitShownCells(0, [&](int, std::string_view text) { seen += text; });
    EXPECT_EQ(seen, "");
}

} // namespace
