/*
 * Tests TBalTree, a balanced search tree that gets the names it compares from a function the
 * caller passes in. TNamedTree provides that function over a vector, with a name's position as its
 * key. Small inputs are compared with exact shapes; a large random one is checked against the
 * level rules, a height limit and lookup of each name. The order of the names is tested on its own
 * through CompareNames.
 */
#include "json/TBalTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A tree over names kept beside it, as an object keeps its members.
struct TNamedTree {
    std::vector<std::string> Names;
    TBalTree Tree;

    // Turns a key back into its name. The view points into Names, so it is valid only until the
    // vector changes.
    struct TNameOf {
        const TNamedTree* Tree;
        std::string_view operator()(std::int32_t key) const { return Tree->Names[key]; }
    };
    TNameOf NameOf() const { return TNameOf{this}; }

    bool Insert(const std::string& name) {
        // Stored before the tree is asked, because the new key must already have a name. A refused
        // repeat stays in Names too, so keys count attempts: after k, K and k again the next key
        // is 3.
        Names.push_back(name);
        return Tree.Insert(name, static_cast<std::int32_t>(Names.size() - 1), NameOf());
    }
    std::int32_t IndexOf(std::string_view name) const { return Tree.IndexOf(name, NameOf()); }
    // The tree as text: (left name:level right), "-" for the sentinel.
    std::string Shape(std::uint32_t node) const {
        if (node == TBalTree::Sentinel) {
            return "-";
        }
        const TBalNode& n = Tree.Node(node);
        return "(" + Shape(n.Left) + " " + Names[TBalTree::KeyOf(node)] + ":" +
               std::to_string(n.Level) + " " + Shape(n.Right) + ")";
    }
    std::string Shape() const { return Shape(Tree.RootNode()); }
};

TEST(TBalTree, SkewAndSplitShapeTheTree) {
    struct TCase {
        std::vector<std::string> Inserts;
        std::string Shape;
    };
    // From a to e: e makes c, d, e a row of two right links on level 1, so d rises to level 2.
    // Later g raises f in the same way; then b, d, f form such a row on level 2, and d rises to
    // level 3 as the root.
    const TCase cases[] = {
        {{}, "-"},
        {{"a"}, "(- a:1 -)"},
        {{"a", "b"}, "(- a:1 (- b:1 -))"},              // a right link on one level is allowed
        {{"b", "a"}, "(- a:1 (- b:1 -))"},              // a left one is skewed away
        {{"a", "b", "c"}, "((- a:1 -) b:2 (- c:1 -))"}, // two right links are split
        {{"c", "b", "a"}, "((- a:1 -) b:2 (- c:1 -))"}, // skew, then split
        {{"a", "b", "c", "d", "e"}, "((- a:1 -) b:2 ((- c:1 -) d:2 (- e:1 -)))"},
        {{"a", "b", "c", "d", "e", "f", "g"},
         "(((- a:1 -) b:2 (- c:1 -)) d:3 ((- e:1 -) f:2 (- g:1 -)))"},
    };
    for (const auto& c : cases) {
        TNamedTree tree;
        for (const auto& name : c.Inserts) {
            EXPECT_TRUE(tree.Insert(name));
        }
        EXPECT_EQ(tree.Shape(), c.Shape);
        EXPECT_EQ(tree.Tree.NodeCount(), c.Inserts.size());
    }
}

TEST(TBalTree, SentinelIsTheSharedBottom) {
    TNamedTree tree;
    EXPECT_EQ(tree.Tree.RootNode(), TBalTree::Sentinel);
    tree.Insert("m");
    // The links lead back to the sentinel itself, so reading the child of a missing child stays
    // inside the tree. Level 0 makes the level rules hold for leaves without a special case: 0 + 1
    // is 1.
    const TBalNode& sentinel = tree.Tree.Node(TBalTree::Sentinel);
    EXPECT_EQ(sentinel.Left, TBalTree::Sentinel);
    EXPECT_EQ(sentinel.Right, TBalTree::Sentinel);
    EXPECT_EQ(sentinel.Level, 0);
    EXPECT_EQ(tree.Tree.Node(tree.Tree.RootNode()).Level, 1);
}

TEST(TBalTree, RepeatedNameKeepsItsFirstKey) {
    TNamedTree tree;
    EXPECT_TRUE(tree.Insert("k"));
    EXPECT_TRUE(tree.Insert("K"));
    EXPECT_FALSE(tree.Insert("k"));
    EXPECT_EQ(tree.IndexOf("k"), 0);
    EXPECT_EQ(tree.IndexOf("K"), 1);
    EXPECT_EQ(tree.IndexOf("x"), -1);
    EXPECT_EQ(tree.Tree.NodeCount(), 2u);
    // Empties the tree but not Names, so numbering goes on after it.
    tree.Tree.Clear();
    EXPECT_EQ(tree.IndexOf("k"), -1);
    EXPECT_EQ(tree.Tree.NodeCount(), 0u);
    EXPECT_TRUE(tree.Insert("k")); // a cleared tree takes the name anew
    EXPECT_EQ(tree.IndexOf("k"), 3);
}

// Level rules of the tree: a left child one level down, a right child on the same level or
// one down, a right grandchild always below, leaves on level 1.
int CheckLevels(const TBalTree& tree, std::uint32_t node) {
    // The result is the height in nodes, with 0 for the sentinel.
    if (node == TBalTree::Sentinel) {
        return 0;
    }
    const TBalNode& n = tree.Node(node);
    EXPECT_EQ(tree.Node(n.Left).Level + 1, n.Level);
    EXPECT_TRUE(tree.Node(n.Right).Level == n.Level || tree.Node(n.Right).Level + 1 == n.Level);
    // Rules out two right links in a row on one level, the one way a path could grow without going
    // down a level.
    EXPECT_LT(tree.Node(tree.Node(n.Right).Right).Level, n.Level);
    if (n.Left == TBalTree::Sentinel && n.Right == TBalTree::Sentinel) {
        EXPECT_EQ(n.Level, 1);
    }
    return 1 + std::max(CheckLevels(tree, n.Left), CheckLevels(tree, n.Right));
}

TEST(TBalTree, StaysBalancedAndFindsEveryName) {
    TNamedTree tree;
    // A fixed seed gives the same names in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> inserted;
    for (int i = 0; i < 5000; ++i) {
        std::string name = "n" + std::to_string(random() % 100000);
        // Repeats are left out here, so each insertion below has to succeed.
        if (std::find(inserted.begin(), inserted.end(), name) == inserted.end()) {
            inserted.push_back(name);
            EXPECT_TRUE(tree.Insert(name));
        }
    }
    const int height = CheckLevels(tree.Tree, tree.Tree.RootNode());
    // At most 5000 names are inserted, fewer than 2^13 = 8192, so 13 is an upper bound for log2(n)
    // and the height may be at most 27.
    EXPECT_LE(height, 2 * 13 + 1); // 2 log2(n) + 1
    for (const auto& name : inserted) {
        ASSERT_EQ(tree.Names[tree.IndexOf(name)], name);
    }
}

TEST(TBalTree, NamesSortByUtf16CodeUnits) {
    struct TCase {
        std::string Less, More;
    };
    // The names are UTF-8, whose byte order differs from that of UTF-16 above U+FFFF: F0 sorts
    // after EE as a byte, but the surrogate D83D comes before E000. A plain byte comparison would
    // fail the pairs that set such a character against one from U+E000 up.
    const TCase cases[] = {
        {"", "a"},
        {"a", "ab"},
        {"A", "a"},
        {"ab", "b"},
        {"\x7F", "\xC2\x80"},
        {"\xF0\x9F\x98\x80", "\xEE\x80\x80"}, // U+1F600 is D83D DE00, before U+E000
        {"\xF0\x9F\x98\x80", "\xEF\xBF\xBF"},
        {"\xED\x9F\xBF", "\xF0\x90\x80\x80"}, // U+D7FF before any surrogate
        {"x\xF0\x90\x80\x80", "x\xEF\xBC\x81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Less + " < " + c.More);
        // Checked both ways round and against itself, as the tree relies on the sign to choose a
        // side and on 0 to find a name.
        EXPECT_LT(TBalTree::CompareNames(c.Less, c.More), 0);
        EXPECT_GT(TBalTree::CompareNames(c.More, c.Less), 0);
        EXPECT_EQ(TBalTree::CompareNames(c.Less, c.Less), 0);
    }
}

} // namespace
