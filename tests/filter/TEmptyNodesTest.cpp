/*
 * Checks which childless nodes get hidden for an empty value text, and that unhiding goes by the
 * stored shown flag instead. The tests build a tree from one labelled text, run the static
 * operations on its store and read the visibility back by label. The status object passed along
 * counts its calls or throws.
 */
#include "filter/TEmptyNodes.h"
#include "filter/TVisibleCountStatus.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include "TTreeFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using filter_test::Build;
using filter_test::TTree;

namespace {

// The texts 0 and null count as values, so num and nul stay visible. The ! clears the shown flag
// of off: hiding leaves that node visible because of its x, unhiding does not.
constexpr const char* kDocument = R"(
@str str:s=text
@emptyStr emptyStr:s=
@num num:n=0
@nul nul:z=null
@off off:!s=x
@newNode newNode:a
@obj obj:o
  @inner inner:s=
  @arr arr:a
    @el :b=true
)";

TEST(EmptyNodes, HideFollowsTheValueColumnAndUnhideTheShownFlag) {
    TTree tree;
    Build(tree, kDocument);
    TNodeStore& s = tree.Store;
    struct TStatus : TVisibleCountStatus {
        int Calls = 0;
        void ShowVisibleCount(std::uint32_t) override { ++Calls; }
    } status;

    TEmptyNodes::HideEmptyNodes(s, &status);
    EXPECT_TRUE(s.IsVisible(tree["str"]));
    EXPECT_FALSE(s.IsVisible(tree["emptyStr"]));
    EXPECT_TRUE(s.IsVisible(tree["num"]));
    EXPECT_TRUE(s.IsVisible(tree["nul"]));
    EXPECT_TRUE(s.IsVisible(tree["off"])) << "a value is shown, whatever the field list says";
    EXPECT_FALSE(s.IsVisible(tree["newNode"])) << "an added node has no value text";
    EXPECT_FALSE(s.IsVisible(tree["inner"])) << "hidden nodes are visited too";
    EXPECT_TRUE(s.IsVisible(tree["obj"])) << "containers are not touched";
    EXPECT_EQ(status.Calls, 1);
    // Unhiding depends on this: the 1 kept here is what brings emptyStr back below.
    EXPECT_EQ(s.Shown(tree["emptyStr"]), 1) << "records stay as they are";

    TEmptyNodes::UnhideEmptyNodes(s, &status);
    EXPECT_TRUE(s.IsVisible(tree["emptyStr"]));
    EXPECT_TRUE(s.IsVisible(tree["inner"]));
    EXPECT_FALSE(s.IsVisible(tree["off"]));
    EXPECT_EQ(status.Calls, 2);
}

TEST(EmptyNodes, EmptinessIsTheValueCellOfTheTreeDisplay) {
    TTree tree;
    Build(tree, kDocument);
    const TNodeStore& s = tree.Store;
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        // newNode is an array without elements, so it is compared here as well.
        if (!s.HasChildren(n)) {
            const std::string cell =
                TTreeDisplay::vtJSONGetText(TTreeDisplay::Read(s, n), kColumnValue);
            EXPECT_EQ(TEmptyNodes::ShowsEmptyValue(s, n), cell.empty()) << s.Name(n);
        }
    }
}

TEST(EmptyNodes, CountIsReportedAndTheBracketClosedWhenTheStatusFails) {
    TTree tree;
    Build(tree, kDocument);
    struct TThrowing : TVisibleCountStatus {
        void ShowVisibleCount(std::uint32_t) override { throw std::runtime_error("panel"); }
    } status;
    // The nodes are already hidden when the report throws, and they stay so.
    EXPECT_NO_THROW(TEmptyNodes::HideEmptyNodes(tree.Store, &status));
    EXPECT_EQ(tree.Store.UpdateDepth(), 0);
    EXPECT_FALSE(tree.Store.IsVisible(tree["emptyStr"]));
}

} // namespace
