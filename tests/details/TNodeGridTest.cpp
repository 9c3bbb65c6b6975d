#include "details/TNodeGrid.h"

#include "TDetailsFixture.h"
#include "details/TDetailsHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace details_test;

namespace {

// The worked example: an array member items of three objects with id, title and tags.
constexpr std::string_view kItems = R"(
@name name:s=shop
@items items:a
  @e1 :o
    id:n=1
    title:s=Pen
    tags:o
      color:s=red
  @e2 :o
    id:n=2
    title:s=Ink
    @tags2 tags:o
      color:s=blue
  @e3 :o
    id:n=3
    title:s=Pad
    @tags3 tags:o
      color:s=green
@address address:o
  @city city:s=Vilnius
  zip:s=01100
  @geo geo:o
    lat:n=54.7
@top top:n=7
)";

class THostSpy : public TDetailsHost {
public:
    std::string Translate(std::string_view english) override {
        return english == "Selected: %D" ? "Pažymėta: %D" : std::string(english);
    }
    void SetStatusText(int panel, std::string_view text) override {
        Panel = panel;
        Text = std::string(text);
    }
    void ForgetChildsParent() override { ++Forgotten; }

    int Panel = -1;
    std::string Text;
    int Forgotten = 0;
};

class TNodeGridTest : public ::testing::Test {
protected:
    void SetUp() override { Build(Tree, kItems); }

    TTree Tree;
    THostSpy Host;
    TNodeGrid Grid{Tree.Store, &Host};
    TTreeEvents Events{Tree.Store, Grid};
    TNodeStore& Store = Tree.Store;
};

TEST_F(TNodeGridTest, WorkedExampleDrillsDownAndGoesBack) {
    SelectChilds(Store, Tree["items"]);
    EXPECT_EQ(Grid.Cells().RowCount(), 4);
    EXPECT_EQ(Grid.Cells().ColCount(), 4);
    EXPECT_EQ(Dump(Grid), "|id|title|tags\n"
                          "|1|Pen|[null]\n"
                          "|2|Ink|[null]\n"
                          "|3|Pad|[null]");
    EXPECT_EQ(Host.Text, "Pažymėta: 3");
    EXPECT_EQ(Host.Panel, TDetailsHost::kPanelSelected);

    // The tags cell of the second row.
    EXPECT_TRUE(Grid.kgrdNodeClick({{3, 2}}));
    EXPECT_EQ(Store.SelectedNodes(), std::vector<TNodeId>{Tree["tags2"]});
    EXPECT_EQ(Dump(Grid), "|color\ntags|blue");
    EXPECT_EQ(Host.Text, "Pažymėta: 1");

    ASSERT_TRUE(Grid.CanGoBackDetails());
    Grid.DoBackDetails();
    EXPECT_EQ(Store.SelectedNodes(), std::vector<TNodeId>{Tree["e2"]});
    // One row for the element; the table of three is not restored.
    EXPECT_EQ(Dump(Grid), "|id|title|tags\n|2|Ink|[null]");
}

struct TRowsCase {
    const char* Title;
    std::vector<const char*> Selected; // labels, selected in this order
    const char* Grid;
};

TEST_F(TNodeGridTest, RowsFollowTheColumnSourceRules) {
    const TRowsCase cases[] = {
        {"an object node: one column per member",
         {"address"},
         "|city|zip|geo\naddress|Vilnius|01100|[null]"},
        {"a scalar member: all members of its parent, itself included",
         {"city"},
         "|city|zip|geo\ncity|Vilnius|01100|[null]"},
        {"a node and its sibling object",
         {"name", "address"},
         "|city|zip|geo\nname|||\naddress|Vilnius|01100|[null]"},
    };
    for (const TRowsCase& c : cases) {
        SCOPED_TRACE(c.Title);
        std::vector<TNodeId> nodes;
        for (const char* label : c.Selected) {
            nodes.push_back(Tree[label]);
        }
        SelectOnly(Store, nodes);
        EXPECT_EQ(Dump(Grid), c.Grid);
    }
}

TEST_F(TNodeGridTest, TopLevelScalarShowsOnlyItsNameAndKeepsTheColumnCount) {
    SelectOnly(Store, {Tree["top"]});
    EXPECT_EQ(Dump(Grid), "|\ntop|"); // a new grid's two columns
    SelectOnly(Store, {Tree["address"]});
    SelectOnly(Store, {Tree["top"]});
    EXPECT_EQ(Dump(Grid), "|||\ntop|||");
    EXPECT_FALSE(Grid.CanGoBackDetails());
}

TEST(TNodeGridRows, ColumnsFollowTheLastRowWritten) {
    TTree tree;
    Build(tree, R"(
@list list:a
  :o
    a:n=1
    b:n=2
    c:n=3
  :o
    x:n=4
    y:n=5
  :o
    p:n=6
    q:n=7
    r:n=8
@short short:a
  :o
    a:n=1
    b:n=2
    c:n=3
  :o
    x:n=4
)");
    TNodeGrid grid(tree.Store);
    TTreeEvents events(tree.Store, grid);
    // The middle row narrowed the grid, which dropped the first row's third cell for good.
    SelectChilds(tree.Store, tree["list"]);
    EXPECT_EQ(Dump(grid), "|p|q|r\n|1|2|\n|4|5|\n|6|7|8");
    // The last element is narrower: members beyond its count are not shown.
    SelectChilds(tree.Store, tree["short"]);
    EXPECT_EQ(Dump(grid), "|x\n|1\n|4");
}

TEST(TNodeGridRows, RowNodesLeaveOutSelectedDescendants) {
    TTree tree;
    Build(tree, R"(
@a a:o
  @a1 a1:n=1
  @a2 a2:o
    @a21 a21:n=2
@b b:n=3
@c c:a
  @c0 :n=4
)");
    TNodeStore& s = tree.Store;
    EXPECT_TRUE(TNodeGrid::RowNodes(s).empty());
    SelectOnly(s, {tree["a2"], tree["a1"]});
    EXPECT_EQ(TNodeGrid::RowNodes(s), (std::vector<TNodeId>{tree["a1"], tree["a2"]}));

    s.ExpandAll();
    s.SelectAllOnView();
    EXPECT_EQ(TNodeGrid::RowNodes(s), (std::vector<TNodeId>{tree["a"], tree["b"], tree["c"]}));

    // Only the nodes on view are selected: with a hidden and c collapsed, b and c.
    s.SetExpanded(tree["c"], false);
    s.SetVisible(tree["a"], false);
    s.SelectAllOnView();
    EXPECT_EQ(TNodeGrid::RowNodes(s), (std::vector<TNodeId>{tree["b"], tree["c"]}));

    TNodeGrid grid(s);
    grid.RebuildDetails(TNodeGrid::RowNodes(s));
    EXPECT_EQ(Dump(grid), "|\nb|\nc|4");
}

TEST_F(TNodeGridTest, ClicksOnlyDrillThroughPaintedButtons) {
    SelectChilds(Store, Tree["items"]);
    const std::string table = Dump(Grid);
    for (const TGridCell cell :
         {TGridCell{1, 2}, TGridCell{0, 2}, TGridCell{3, 0}, TGridCell{9, 9}, TGridCell{-1, 1}}) {
        SCOPED_TRACE(std::to_string(cell.Col) + "," + std::to_string(cell.Row));
        EXPECT_FALSE(Grid.kgrdNodeClick({cell}));
        EXPECT_EQ(Store.SelectedCount(), 3u);
    }
    EXPECT_FALSE(Grid.kgrdNodeClick({}));
    EXPECT_EQ(Dump(Grid), table);

    // A container cell that was never painted is no button yet.
    SelectChilds(Store, Tree["items"]);
    EXPECT_FALSE(Grid.kgrdNodeClick({{3, 1}}));
    EXPECT_TRUE(Grid.kgrdNodeDrawCell(3, 1));
    EXPECT_TRUE(Grid.kgrdNodeClick({{3, 1}}));
}

TEST_F(TNodeGridTest, SeveralRangesNavigateInTurnAndTheLastOneStays) {
    SelectChilds(Store, Tree["items"]);
    Dump(Grid);
    // Three ranges: the last navigable anchor wins; a scalar anchor is skipped.
    EXPECT_TRUE(Grid.kgrdNodeClick({{3, 1}, {3, 3}, {1, 2}}));
    EXPECT_EQ(Store.SelectedNodes(), std::vector<TNodeId>{Tree["tags3"]});

    // With one range only its anchor counts.
    SelectChilds(Store, Tree["items"]);
    Dump(Grid);
    EXPECT_FALSE(Grid.kgrdNodeClick({{1, 2}}));
    EXPECT_EQ(Store.SelectedCount(), 3u);
}

TEST_F(TNodeGridTest, BackFromATopLevelNodeClearsTheSelectionAndKeepsTheGrid) {
    SelectOnly(Store, {Tree["address"]});
    const std::string table = Dump(Grid);
    ASSERT_TRUE(Grid.CanGoBackDetails());
    Grid.DoBackDetails();
    EXPECT_EQ(Store.SelectedCount(), 0u);
    EXPECT_EQ(Dump(Grid), table);
    EXPECT_EQ(Host.Text, "Pažymėta: 0");

    // A member of a top-level object goes back the same way.
    SelectOnly(Store, {Tree["city"]});
    EXPECT_TRUE(Grid.CanGoBackDetails());
    Grid.DoBackDetails();
    EXPECT_EQ(Store.SelectedCount(), 0u);
}

TEST_F(TNodeGridTest, DrillDownThenBackReturnsToTheNodeShownBefore) {
    SelectOnly(Store, {Tree["address"]});
    Dump(Grid);
    EXPECT_TRUE(Grid.kgrdNodeClick({{3, 1}})); // geo
    EXPECT_EQ(Dump(Grid), "|lat\ngeo|54.7");
    Grid.DoBackDetails();
    EXPECT_EQ(Store.SelectedNodes(), std::vector<TNodeId>{Tree["address"]});
    EXPECT_EQ(Dump(Grid), "|city|zip|geo\naddress|Vilnius|01100|[null]");
}

class TNarrowGrid : public TNodeGrid {
public:
    using TNodeGrid::TNodeGrid;
    TGridCell Last{0, 0};

protected:
    TGridCell LastVisibleCell() const override { return Last; }
};

TEST_F(TNodeGridTest, BackStartsFromTheLastVisibleCell) {
    TNarrowGrid grid(Store);
    SelectChilds(Store, Tree["items"]);
    grid.RebuildDetails(TNodeGrid::RowNodes(Store));
    // Every value column hidden: the fixed column carries no node.
    grid.Last = {0, 3};
    EXPECT_FALSE(grid.CanGoBackDetails());
    grid.DoBackDetails();
    EXPECT_EQ(Store.SelectedCount(), 3u);
    // Every row hidden: the header row carries no node either.
    grid.Last = {3, 0};
    EXPECT_FALSE(grid.CanGoBackDetails());
    grid.Last = {2, 2};
    EXPECT_TRUE(grid.CanGoBackDetails());
    grid.DoBackDetails();
    EXPECT_EQ(Store.SelectedNodes(), std::vector<TNodeId>{Tree["items"]});
}

TEST_F(TNodeGridTest, BackDoesNothingWhenTheLastRowHasNoValueCells) {
    SelectOnly(Store, {Tree["name"], Tree["top"]});
    EXPECT_EQ(Dump(Grid), "|\nname|\ntop|");
    EXPECT_FALSE(Grid.CanGoBackDetails());
    Grid.DoBackDetails();
    EXPECT_EQ(Store.SelectedCount(), 2u);
}

TEST(TNodeGridSort, HeaderClicksSortRowsNaturallyAndFlip) {
    TTree tree;
    Build(tree, R"(
@list list:a
  :o
    n:n=10
    s:s=b
    o:o
      k:n=1
  :o
    n:n=9
    s:s=a
    o:o
      k:n=2
  :o
    n:n=2
    s:s=a
    o:o
      k:n=3
)");
    TNodeGrid grid(tree.Store);
    SelectChilds(tree.Store, tree["list"]);
    grid.RebuildDetails(TNodeGrid::RowNodes(tree.Store));
    grid.SortRows(1);
    EXPECT_EQ(Dump(grid), "|n|s|o\n|2|a|[null]\n|9|a|[null]\n|10|b|[null]");
    EXPECT_EQ(grid.SortColumn(), 1);
    EXPECT_TRUE(grid.SortAscending());
    grid.SortRows(1);
    EXPECT_EQ(Dump(grid), "|n|s|o\n|10|b|[null]\n|9|a|[null]\n|2|a|[null]");
    EXPECT_FALSE(grid.SortAscending());
    // Another column starts ascending; equal texts keep their order.
    grid.SortRows(2);
    EXPECT_EQ(Dump(grid), "|n|s|o\n|9|a|[null]\n|2|a|[null]\n|10|b|[null]");
    EXPECT_TRUE(grid.SortAscending());

    // The cells' nodes moved with their rows.
    ASSERT_TRUE(grid.kgrdNodeClick({{3, 1}}));
    const TNodeId o = tree.Store.FirstSelected();
    EXPECT_EQ(tree.Store.Value(tree.Store.FirstChild(o)), "2");

    grid.SortRows(7); // no such column
    EXPECT_EQ(grid.SortColumn(), 2);
}

TEST_F(TNodeGridTest, FocusChangesRebuildAndForgetChildsParentOnlyFromTheNameColumn) {
    SelectChilds(Store, Tree["items"]);
    // The Value column leaves the rebuild to the selection change and keeps the mark.
    Grid.Clear();
    Grid.vtJSONFocusChanged(Tree["e1"], kColumnValue);
    EXPECT_EQ(Grid.Cells().RowCount(), 2);
    EXPECT_EQ(Host.Forgotten, 0);

    for (const int column : {kColumnName, kColumnNone}) {
        Grid.Clear();
        Grid.vtJSONFocusChanged(Tree["e1"], column);
        EXPECT_EQ(Grid.Cells().RowCount(), 4);
    }
    EXPECT_EQ(Host.Forgotten, 2);

    // Without a node or without a selection nothing is rebuilt, but the count is written.
    Grid.Clear();
    Host.Text.clear();
    Grid.vtJSONFocusChanged(kNoNode, kColumnName);
    EXPECT_EQ(Grid.Cells().RowCount(), 2);
    EXPECT_EQ(Host.Text, "Pažymėta: 3");
    Store.ClearSelection();
    Grid.Clear();
    Grid.vtJSONFocusChanged(Tree["e1"], kColumnName);
    Grid.vtJSONChange(Tree["e1"]);
    EXPECT_EQ(Grid.Cells().RowCount(), 2);
    EXPECT_EQ(Host.Forgotten, 2);
    EXPECT_EQ(Host.Text, "Pažymėta: 0");
}

TEST_F(TNodeGridTest, ClearingTheSelectionLeavesTheGrid) {
    SelectChilds(Store, Tree["items"]);
    const std::string table = Dump(Grid);
    Store.ClearSelection();
    EXPECT_EQ(Dump(Grid), table);
    EXPECT_EQ(Host.Text, "Pažymėta: 0");
}

TEST_F(TNodeGridTest, RemovedNodesNeverStayInTheGrid) {
    SelectChilds(Store, Tree["items"]);
    Dump(Grid);
    // Any removal resets the grid before it can be painted or clicked again.
    Store.DeleteNode(Tree["top"]);
    EXPECT_EQ(Dump(Grid), "|\n|");
    EXPECT_FALSE(Grid.Cells().HasObjects());
    EXPECT_FALSE(Grid.kgrdNodeClick({{3, 1}}));
    EXPECT_FALSE(Grid.CanGoBackDetails());

    // A sort keeps the nodes: the grid stays.
    SelectChilds(Store, Tree["items"]);
    const std::string table = Dump(Grid);
    Store.SortTree([&](TNodeId a, TNodeId b) { return Store.Name(b).compare(Store.Name(a)); });
    EXPECT_EQ(Dump(Grid), table);

    // Clearing the tree, and a rebuild inside one bracket, reset it.
    Store.Clear();
    EXPECT_EQ(Dump(Grid), "|\n|");
    Build(Tree, kItems);
    SelectChilds(Store, Tree["items"]);
    Dump(Grid);
    {
        TNodeStore::TUpdateGuard update(Store);
        Store.DeleteNode(Tree["items"]);
        Build(Tree, "items:a\n  :o\n    other:n=1\n  :o\n    other:n=2\n");
    }
    EXPECT_EQ(Dump(Grid), "|\n|");
}

TEST_F(TNodeGridTest, InsideAnUpdateBracketTheStoreIsNotRead) {
    SelectChilds(Store, Tree["items"]);
    Dump(Grid);
    TNodeStore::TUpdateGuard update(Store);
    // Painting keeps the last state, clicks and Back wait for the bracket to close.
    EXPECT_TRUE(Grid.kgrdNodeDrawCell(3, 1));
    EXPECT_FALSE(Grid.kgrdNodeDrawCell(1, 1));
    EXPECT_FALSE(Grid.kgrdNodeClick({{3, 1}}));
    EXPECT_FALSE(Grid.CanGoBackDetails());
    Grid.vtJSONChange(Tree["e1"]);
    EXPECT_EQ(Grid.Cells().RowCount(), 4);
}

TEST(TNodeGridRows, ManySelectedScalarsShareTheirParentsCells) {
    TTree tree;
    std::string table = "@list list:a\n";
    for (int i = 0; i < 300; ++i) {
        table += "  :n=" + std::to_string(i) + "\n";
    }
    Build(tree, table);
    TNodeGrid grid(tree.Store);
    SelectChilds(tree.Store, tree["list"]);
    grid.RebuildDetails(TNodeGrid::RowNodes(tree.Store));
    const TGridCells& cells = grid.Cells();
    ASSERT_EQ(cells.RowCount(), 301);
    ASSERT_EQ(cells.ColCount(), 301);
    EXPECT_EQ(cells.BlockCount(), 1u);
    EXPECT_EQ(cells.Text(300, 0), "");
    EXPECT_EQ(cells.Text(299, 300), "298");
    EXPECT_EQ(cells.Text(300, 300), "299");
}

} // namespace
