#include "filter/TTreeFilter.h"
#include "filter/TConditionMap.h"
#include "filter/TVisibleCountStatus.h"
#include "tree/TNodeStore.h"
#include "tree/TNodeStoreObserver.h"

#include "TTreeFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using filter_test::Build;
using filter_test::ContainersOnView;
using filter_test::TTree;

namespace {

struct TCountRecorder : TVisibleCountStatus {
    std::vector<std::uint32_t> Counts;
    void ShowVisibleCount(std::uint32_t n) override { Counts.push_back(n); }
};

struct TCase {
    const char* Filter;
    const char* OnView;
};

std::ostream& operator<<(std::ostream& os, const TCase& c) {
    return os << c.Filter;
}

class ShopExample : public ::testing::TestWithParam<TCase> {};

// The shop document, filter text by filter text; every run starts from a fresh load.
TEST_P(ShopExample, ShowsExactlyTheContainersOfTheTable) {
    TTree tree;
    Build(tree, filter_test::kShop);
    TTreeFilter::FilterTree(tree.Store, GetParam().Filter, nullptr);
    EXPECT_EQ(ContainersOnView(tree), GetParam().OnView);
    EXPECT_TRUE(tree.Store.IsVisible(tree["name"])) << "top-level scalar stays on view";
}

INSTANTIATE_TEST_SUITE_P(ShopTable, ShopExample,
                         ::testing::Values(TCase{"2.title=red", "items A A.tags C C.tags"},
                                           TCase{"2.id=1", "items A A.tags B B.tags"},
                                           TCase{"2.id=\"1\"", "items A A.tags"},
                                           TCase{"2.title=cup 2.id=12", "items B B.tags C C.tags"},
                                           TCase{"2.title=pen 3.color=red", "items A A.tags"},
                                           TCase{"2.title=cup 3.color=blue", ""},
                                           TCase{"0.name=shop", "items A A.tags B B.tags C C.tags"},
                                           TCase{"title=pen", ""},
                                           TCase{"\"2.title=red pen\"", "items A A.tags"}));

// The edge cases of the filter rules on the same document.
INSTANTIATE_TEST_SUITE_P(
    Rules, ShopExample,
    ::testing::Values(
        TCase{"2.title=", ""},                            // nothing after "=" never matches
        TCase{"2.=red", ""},                              // nor an empty field part
        TCase{"02.title=red", "items A A.tags C C.tags"}, // leading zeros
        TCase{"+2.title=red", "items A A.tags C C.tags"}, // a sign is part of a number
        TCase{"-1.title=red", ""},                        // negative level ignored
        TCase{"x.title=red", ""},                         // not a number
        TCase{"99999999999.title=red", ""},               // does not fit 32 bits
        TCase{"2147483647.title=red", ""},                // fits, but the tree is not that deep
        TCase{"2.TiTlE=ReD", "items A A.tags C C.tags"},  // a-z fold
        TCase{"\"2.title=\"\"red pen\"\"\"", "items A A.tags"}, // quoted value: exact
        TCase{"2.title=\"red\"", ""},                           // exact: "red" is not "red pen"
        // Split at the blank: the first token looks for a title containing "red with its
        // quote (a part is quoted only when it also ends with one); the second has no "=".
        TCase{"2.title=\"red pen\"", ""},
        TCase{"2.\"title\"=pen", "items A A.tags B B.tags"}, // quoted field part
        TCase{"2.title=red 2.title=blue", "items A A.tags B B.tags C C.tags"},
        TCase{"=x .title=red 2title=red", ""},           // no level dot before "="
        TCase{"3.color=red", "items A A.tags C C.tags"}, // deepest level only
        TCase{"2.id=1 5.x=y", ""},                       // a level the tree does not have
        TCase{"   \t ", ""}));                           // not empty, yet no condition

TEST(TreeFilter, QuotedPartsFollowTheDoublingRule) {
    TTree tree;
    Build(tree, R"(
@a a:o
  t:s=a"b
@b b:o
  t:s=""
@c c:o
  t:s=x""y
)");
    TTreeFilter::FilterTree(tree.Store, "1.t=\"a\"\"b\"", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "a");
    // Two quotes with nothing between compare as the two-character text itself.
    TTreeFilter::FilterTree(tree.Store, "1.t=\"\"", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "b");
    // Unquoted, the same two quotes are contained in both texts that have them.
    TTreeFilter::FilterTree(tree.Store, "1.t=x\"\"", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "c");
}

TEST(TreeFilter, OnlyAsciiLettersFold) {
    TTree tree;
    Build(tree, R"(
@a a:o
  t:s=Ąžuolas
@b b:o
  t:s=ąžuolas
)");
    TTreeFilter::FilterTree(tree.Store, "1.t=ĄŽUOLAS", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "");
    TTreeFilter::FilterTree(tree.Store, "1.t=Ąžuolas", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "a");
    TTreeFilter::FilterTree(tree.Store, "1.t=žUOL", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "a b");
}

TEST(TreeFilter, ArrayElementsHaveNoNameToMatch) {
    TTree tree;
    Build(tree, R"(
@list list:a
  :s=red
  :s=blue
)");
    TTreeFilter::FilterTree(tree.Store, "1.=red", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "");
    TTreeFilter::FilterTree(tree.Store, "1.\"\"=red", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "");
}

TEST(TreeFilter, RunsLeaveScalarsRecordsAndExpansionAlone) {
    TTree tree;
    Build(tree, filter_test::kShop);
    TNodeStore& s = tree.Store;
    s.SetExpanded(tree["items"], true);
    const TNodeId hiddenScalar = s.FirstChild(tree["B"]);
    s.SetVisible(hiddenScalar, false);
    const std::uint64_t before = s.ChangeCount();
    TTreeFilter::FilterTree(s, "2.title=red", nullptr);
    EXPECT_TRUE(s.Expanded(tree["items"]));
    EXPECT_FALSE(s.Expanded(tree["A"]));
    EXPECT_FALSE(s.IsVisible(hiddenScalar));
    EXPECT_TRUE(s.IsVisible(s.FirstChild(tree["A"])));
    EXPECT_EQ(s.Value(s.FirstChild(tree["A"])), "1");
    EXPECT_GT(s.ChangeCount(), before);
}

TEST(TreeFilter, ScalarsHiddenByTheFieldListStillQualifyTheirParent) {
    TTree tree;
    Build(tree, R"(
@a a:o
  @secret secret:!s=yes
  other:s=1
@b b:o
  secret:!s=no
)");
    TTreeFilter::FilterTree(tree.Store, "1.secret=yes", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "a");
    EXPECT_FALSE(tree.Store.IsVisible(tree["secret"]));
}

TEST(TreeFilter, RepeatingARunGivesTheSameResult) {
    TTree tree;
    Build(tree, filter_test::kShop);
    TTreeFilter::FilterTree(tree.Store, "2.title=pen 3.color=red", nullptr);
    const std::string first = ContainersOnView(tree);
    TTreeFilter::FilterTree(tree.Store, "2.title=pen 3.color=red", nullptr);
    EXPECT_EQ(ContainersOnView(tree), first);
    // and a narrower run after a wider one starts from scratch
    TTreeFilter::FilterTree(tree.Store, "0.name=shop", nullptr);
    TTreeFilter::FilterTree(tree.Store, "2.id=\"12\"", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "items B B.tags");
}

TEST(TreeFilter, RunIsOneUpdateBracketAndReportsTheCount) {
    TTree tree;
    Build(tree, filter_test::kShop);
    TCountRecorder status;
    struct TResets : TNodeStoreObserver {
        int Begins = 0;
        int Ends = 0;
        int Single = 0;
        void BeginReset() override { ++Begins; }
        void EndReset(unsigned) override { ++Ends; }
        void VisibilityChanged(TNodeId) override { ++Single; }
    } observer;
    tree.Store.AddObserver(&observer);
    TTreeFilter::FilterTree(tree.Store, "2.title=red", &status);
    tree.Store.RemoveObserver(&observer);
    EXPECT_EQ(observer.Begins, 1);
    EXPECT_EQ(observer.Ends, 1);
    EXPECT_EQ(observer.Single, 0);
    // Collapsed tree: the two top-level nodes are on view.
    ASSERT_EQ(status.Counts.size(), 1u);
    EXPECT_EQ(status.Counts[0], tree.Store.CountOnView());
    EXPECT_EQ(status.Counts[0], 2u);
}

TEST(TreeFilter, ClearingRestoresTheShownFlags) {
    TTree tree;
    Build(tree, R"(
@a a:o
  @x x:!s=1
  @y y:s=
@b b:a
  :n=1
)");
    TNodeStore& s = tree.Store;
    s.SetVisible(tree["y"], false); // as Hide Empty Nodes leaves it
    TTreeFilter::FilterTree(s, "1.x=1", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "a");
    TCountRecorder status;
    TTreeFilter::ClearFilter(s, &status);
    EXPECT_EQ(ContainersOnView(tree), "a b");
    EXPECT_FALSE(s.IsVisible(tree["x"])) << "switched off in the field list";
    EXPECT_TRUE(s.IsVisible(tree["y"])) << "hidden as empty comes back";
    EXPECT_EQ(status.Counts, std::vector<std::uint32_t>{2});
    // An empty filter text clears as well.
    TTreeFilter::FilterTree(s, "1.x=none", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "");
    TTreeFilter::FilterTree(s, "", &status);
    EXPECT_EQ(ContainersOnView(tree), "a b");
}

TEST(TreeFilter, TopLevelMatchShowsEveryContainer) {
    TTree tree;
    Build(tree, R"(
top:s=1
@deep deep:o
  @inner inner:a
    @el :o
      v:n=3
)");
    TTreeFilter::FilterTree(tree.Store, "0.top=1", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "deep inner el");
}

TEST(TreeFilter, ContainersAboveTheShallowestLevelStayWhileSomethingTwoBelowIsVisible) {
    // Conditions on levels 2 and 3; "outer" is level 0, so its children lie above level 2.
    TTree tree;
    Build(tree, R"(
@outer outer:o
  @keep keep:o
    a:s=x
    @k2 k2:o
      b:s=y
@lone lone:o
  @mid mid:o
    @g g:o
      b:s=y
)");
    // k2 qualifies on the deepest level; keep has its own a=x; outer keeps k2 two below it.
    // Under lone, g qualifies, but mid has no a=x, so mid is hidden with g and lone is left
    // with nothing visible two levels down.
    TTreeFilter::FilterTree(tree.Store, "2.a=x 3.b=y", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "outer keep k2");
    EXPECT_FALSE(tree.Store.IsVisible(tree["lone"]));
}

TEST(TreeFilter, HidingAboveTheShallowestLevelHidesTheNodeAlone) {
    // Driven on a hand-made state to see that the descendants keep their visibility.
    TTree tree;
    Build(tree, R"(
@outer outer:o
  @mid mid:o
    @g g:o
      @h h:o
        q:n=1
)");
    TNodeStore& s = tree.Store;
    s.SetVisible(tree["g"], false);
    TConditionMap map;
    ASSERT_TRUE(TTreeFilter::FillLevels({"4.Q=1", "5.W=1"}, map));
    TTreeFilter::FilterNodeEx(s, TNodeStore::kRoot, map);
    // h meets level 4 but is not on the deepest level, so it stays as it was; g was hidden;
    // mid still has the visible h two below it; outer has only the hidden g there.
    EXPECT_FALSE(s.IsVisible(tree["outer"]));
    EXPECT_TRUE(s.IsVisible(tree["mid"]));
    EXPECT_FALSE(s.IsVisible(tree["g"]));
    EXPECT_TRUE(s.IsVisible(tree["h"]));
}

TEST(TreeFilter, HasNextLevelLooksTwoLevelsDown) {
    TTree tree;
    Build(tree, R"(
@flat flat:o
  a:s=1
@mid mid:o
  @m1 m1:o
    x:s=1
  @m2 m2:o
    @g g:o
      y:s=1
)");
    TNodeStore& s = tree.Store;
    bool flag = true;
    EXPECT_FALSE(TTreeFilter::HasNextLevel(s, tree["flat"], flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(TTreeFilter::HasNextLevel(s, tree["mid"], flag));
    EXPECT_TRUE(flag);
    s.SetVisible(tree["g"], false);
    EXPECT_TRUE(TTreeFilter::HasNextLevel(s, tree["mid"], flag));
    EXPECT_FALSE(flag);
}

TEST(TreeFilter, FullVisibilityHelpersTouchOnlyContainers) {
    TTree tree;
    Build(tree, R"(
@a a:o
  @b b:o
    @s s:s=1
    @c c:a
      :n=1
)");
    TNodeStore& s = tree.Store;
    TTreeFilter::HideAll(s);
    s.SetVisible(tree["s"], false);
    EXPECT_EQ(ContainersOnView(tree), "");
    TTreeFilter::SetNodeFullyVisible(s, tree["b"]);
    EXPECT_EQ(ContainersOnView(tree), "a b c");
    EXPECT_FALSE(s.IsVisible(tree["s"]));
    TTreeFilter::SetNodeFullyInvisible(s, tree["b"]);
    EXPECT_TRUE(s.IsVisible(tree["a"]));
    EXPECT_FALSE(s.IsVisible(tree["b"]));
    EXPECT_FALSE(s.IsVisible(tree["c"]));
    TTreeFilter::SetNodeFullyVisible(s, TNodeStore::kRoot);
    EXPECT_EQ(ContainersOnView(tree), "a b c");
}

TEST(TreeFilter, DeepDocumentNeedsNoDeepStack) {
    TTree tree;
    TNodeStore& s = tree.Store;
    TNodeId parent = TNodeStore::kRoot;
    constexpr int kDepth = 60000; // near the deepest the store holds
    for (int i = 0; i < kDepth; ++i) {
        parent = s.AppendChild(parent, {"n", "", 6, 1});
    }
    s.AppendChild(parent, {"leaf", "hit", 2, 1});
    TTreeFilter::FilterTree(s, std::to_string(kDepth) + ".leaf=hit", nullptr);
    EXPECT_TRUE(s.IsVisible(s.First()));
    EXPECT_TRUE(s.IsVisible(parent));
    TTreeFilter::FilterTree(s, std::to_string(kDepth) + ".leaf=miss", nullptr);
    EXPECT_FALSE(s.IsVisible(parent));
}

TEST(TreeFilter, MalformedTextsNeverBreakARun) {
    TTree tree;
    Build(tree, filter_test::kShop);
    const std::vector<std::string> texts = {
        "\"",
        "\"\"",
        "\"2.title=red",
        "2.title=\"red",
        "\"\"\"",
        "2.\"=\"",
        std::string("2.title=r\0d", 11),
        "\x01\x02\x1f 2.id=1\x7f",
        std::string(100000, '"'),
        std::string(50000, '='),
        std::string(50000, '.'),
        "2." + std::string(10000, '9') + "=1",
        "\xff\xfe 2.t\xc3=\xe2\x82",
    };
    for (const std::string& text : texts) {
        TTreeFilter::FilterTree(tree.Store, text, nullptr);
    }
    std::string many;
    std::string manyLevels;
    for (int i = 0; i < 20000; ++i) {
        many += "2.title=red ";
        manyLevels += std::to_string(i % 7) + ".title=red ";
    }
    TTreeFilter::FilterTree(tree.Store, many, nullptr);
    EXPECT_EQ(ContainersOnView(tree), "items A A.tags C C.tags");
    // Level 6 is the deepest of the map and nothing lies there.
    TTreeFilter::FilterTree(tree.Store, manyLevels, nullptr);
    EXPECT_EQ(ContainersOnView(tree), "");

    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 11);
    const char alphabet[] = {'"', '=', '.', ' ', '2', '3', 'a', 't', '\t', '\0', '-', 'R'};
    for (int round = 0; round < 2000; ++round) {
        std::string text(static_cast<std::size_t>(pick(random) * 3), ' ');
        for (char& c : text) {
            c = alphabet[pick(random)];
        }
        TTreeFilter::FilterTree(tree.Store, text, nullptr);
    }
    TTreeFilter::FilterTree(tree.Store, "2.title=red", nullptr);
    EXPECT_EQ(ContainersOnView(tree), "items A A.tags C C.tags");
}

TEST(FillLevels, KeepsLevelsInOrderAndConditionsAsTyped) {
    TConditionMap map;
    EXPECT_EQ(map.GetMinLevel(), -1);
    EXPECT_EQ(map.GetMaxLevel(), -1);
    EXPECT_TRUE(TTreeFilter::FillLevels(
        {"3.B=2", "1.A=1", "03.C=X=Y.Z", "bad", "=1", "1=2", ".X=1", "-0.Z=0"}, map));
    EXPECT_EQ(map.Count(), 3u);
    EXPECT_EQ(map.GetMinLevel(), 0);
    EXPECT_EQ(map.GetMaxLevel(), 3);
    EXPECT_TRUE(map.LevelExists(1));
    EXPECT_FALSE(map.LevelExists(2));
    ASSERT_NE(map.Find(3), nullptr);
    ASSERT_EQ(map.Find(3)->size(), 2u);
    EXPECT_EQ((*map.Find(3))[0].Text(), "B=2");
    EXPECT_EQ((*map.Find(3))[1].Text(), "C=X=Y.Z");
    EXPECT_EQ(map.Find(0)->front().Text(), "Z=0");

    TConditionMap none;
    EXPECT_FALSE(TTreeFilter::FillLevels({"A", "1.A", "X.A=1", "2147483648.A=1"}, none));
    EXPECT_TRUE(none.Empty());
}

TEST(FillLevels, ReadsLevelsAsNonNegative32BitNumbers) {
    int level = -5;
    EXPECT_TRUE(TTreeFilter::ReadLevel("0002", level));
    EXPECT_EQ(level, 2);
    EXPECT_TRUE(TTreeFilter::ReadLevel("2147483647", level));
    EXPECT_EQ(level, 2147483647);
    EXPECT_TRUE(TTreeFilter::ReadLevel("000000000000000000000000007", level));
    EXPECT_EQ(level, 7);
    for (const char* bad : {"", "+", "-", "-1", "2147483648", "1x", "0x1", " 1", "1 ", "--1"}) {
        EXPECT_FALSE(TTreeFilter::ReadLevel(bad, level)) << bad;
    }
}

} // namespace
