/*
 * Follows the field list from a document to the tree and back: BuildFieldList collects the keys,
 * Entries turns them into a list with check marks, StoreChecks writes the marks into the map, and
 * ApplyToTree shows or hides the matching nodes. A key is the depth of a node and its name, such
 * as 2.title, so one check mark can cover many nodes.
 */
#include "prefs/TFieldChoice.h"
#include "filter/TFieldList.h"
#include "tree/TNodeStore.h"

#include "../filter/TTreeFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using filter_test::Build;
using filter_test::TTree;

namespace {

// The nodes t1 and t2 share the key 2.title. The object inner has the same depth and name but is a
// container, so it must not follow that key. The names after @ are used to look nodes up in the
// tests.
constexpr const char* kDocument = R"(
items:a
  :o
    @t1 title:s=a
    @s1 subtitle:s=b
    @n1 count:n=1
  :o
    @t2 title:s=c
    @inner title:o
      @deep title:s=d
@top title:s=e
)";

TEST(TFieldChoiceTest, FindIsContainmentWithLettersFolded) {
    // The search covers the whole key, depth included, so "2.t" matches. Empty text matches
    // nothing, although every string contains it. Letters outside a-z must agree byte for byte.
    struct TCase {
        const char* Key;
        const char* Text;
        bool Match;
    } cases[] = {
        {"2.title", "itle", true},
        {"3.subtitle", "ITLE", true},
        {"2.Title", "tit", true},
        {"2.title", "2.t", true},
        {"2.title", "", false},
        {"2.title", "titles", false},
        {"1.", "1.", true},
        {"2.\xc4\x85", "\xc4\x84", false}, // only a-z fold
        {"2.\xc4\x85", "\xc4\x85", true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TFieldChoice::Matches(c.Key, TFieldChoice::SearchKey(c.Text)), c.Match)
            << c.Key << " / " << c.Text;
    }
}

TEST(TFieldChoiceTest, UncheckingAKeyHidesExactlyItsScalars) {
    TTree tree;
    Build(tree, kDocument);
    std::unique_ptr<TFieldMap> map = TFieldList::BuildFieldList(tree.Store);
    ASSERT_TRUE(map);
    std::vector<TFieldEntry> entries = TFieldChoice::Entries(map.get());
    ASSERT_EQ(entries.size(), 5u); // 0.title 2.count 2.subtitle 2.title 3.title
    for (TFieldEntry& entry : entries) {
        entry.Checked = entry.Key != "2.title";
    }
    entries.push_back({"9.gone", false}); // no longer a key: skipped
    TFieldChoice::StoreChecks(entries, *map);
    EXPECT_FALSE(map->at("2.title"));
    EXPECT_EQ(map->count("9.gone"), 0u);

    // The two nodes are t1 and t2; inner is not counted and stays visible, and so does deep inside
    // it.
    EXPECT_EQ(TFieldChoice::ApplyToTree(tree.Store, *map), 2u);
    const TNodeStore& s = tree.Store;
    for (const char* hidden : {"t1", "t2"}) {
        EXPECT_FALSE(s.IsVisible(tree[hidden])) << hidden;
        EXPECT_EQ(s.Shown(tree[hidden]), 0) << hidden;
    }
    for (const char* shown : {"s1", "n1", "deep", "top", "inner"}) {
        EXPECT_TRUE(s.IsVisible(tree[shown])) << shown;
    }
    // Every update begun on the store has been ended again.
    EXPECT_EQ(s.UpdateDepth(), 0);

    // Checking it again shows them again.
    (*map)["2.title"] = true;
    // The same two nodes are switched back, and the reference s sees the change without being
    // fetched again.
    EXPECT_EQ(TFieldChoice::ApplyToTree(tree.Store, *map), 2u);
    EXPECT_TRUE(s.IsVisible(tree["t1"]));
    EXPECT_EQ(s.Shown(tree["t2"]), 1);
}

TEST(TFieldChoiceTest, ApplyLeavesContainersAndUnknownKeysAlone) {
    TTree tree;
    Build(tree, kDocument);
    tree.Store.SetVisible(tree["inner"], false); // as a filter in force leaves a container
    // Only deep has the key 3.title and gets hidden. A key absent from the map means "leave as it
    // is", not "show", so inner stays hidden and t1 stays visible.
    TFieldMap map{{"3.title", false}};           // the other keys are unknown to this map
    TFieldChoice::ApplyToTree(tree.Store, map);
    EXPECT_FALSE(tree.Store.IsVisible(tree["inner"]));
    EXPECT_FALSE(tree.Store.IsVisible(tree["deep"]));
    EXPECT_TRUE(tree.Store.IsVisible(tree["t1"]));
    EXPECT_TRUE(tree.Store.IsVisible(tree["top"]));
    EXPECT_TRUE(TFieldChoice::Entries(nullptr).empty());
}

} // namespace
