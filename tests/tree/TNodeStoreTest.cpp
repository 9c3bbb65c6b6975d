/*
 * Drives a TNodeStore through edits, selection, visibility, sorting and text storage and compares
 * it with answers found another way. Small trees are written as text such as "a[a1 a2] b", built
 * with Build, edited through nodes looked up by name, and read back with Shape; Inconsistency
 * gives an empty text when it finds the store's links in order. Random and very large trees are
 * checked by walking them and counting. The later tests turn to how texts, parents' data and
 * memory pages are shared and used again, where a mistake would show as one node's data appearing
 * behind another. Each test makes its own stores, and the random ones use fixed seeds, so a
 * failure repeats.
 */
#include "tree/TNodeStore.h"
#include "json/TPageMemory.h"

#include "TNodeStoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

using namespace store_test;

namespace {

constexpr TNodeId kRoot = TNodeStore::kRoot;

TEST(TNodeStore, NewNodeHasZeroFilledRecordAndDefaultState) {
    TNodeStore s;
    const TNodeId a = s.AppendChild();
    EXPECT_NE(a, kNoNode);
    // A node made without data must equal a value-initialised TNodeData. Visibility is the one
    // flag below that starts out true.
    EXPECT_EQ(s.Data(a), TNodeData{});
    EXPECT_EQ(s.Name(a), "");
    EXPECT_EQ(s.Value(a), "");
    EXPECT_EQ(s.NodeType(a), jsBase);
    EXPECT_EQ(s.Shown(a), 0);
    EXPECT_FALSE(s.HasOriginalNumber(a));
    EXPECT_TRUE(s.IsVisible(a));
    EXPECT_FALSE(s.Expanded(a));
    EXPECT_FALSE(s.Selected(a));
    EXPECT_EQ(s.Parent(a), kRoot);
    EXPECT_EQ(s.Level(a), 0);
    // The root sits one step above the top level, so its level is -1 and its children come out at
    // 0.
    EXPECT_EQ(s.Level(kRoot), -1);
    EXPECT_EQ(s.Count(), 1u);

    const TNodeData data{"name", "value", 2, 1};
    const TNodeId b = s.AppendChild(a, data);
    EXPECT_EQ(s.Data(b), data);
    EXPECT_EQ(s.Level(b), 1);
    s.SetShown(b, 7); // a Boolean: stored as 1
    EXPECT_EQ(s.Shown(b), 1);
}

// The edits form a chain on one store: each expected shape is the one before it with a single edit
// applied, so steps cannot be reordered or dropped alone.
TEST(TNodeStore, AppendInsertAndDeleteKeepLinksCountsAndIndices) {
    TNodeStore s;
    Build(s, "a[a1 a2 a3] b c[c1[c11]]");
    ASSERT_EQ(Shape(s), "a[a1 a2 a3] b c[c1[c11]]");
    EXPECT_EQ(Inconsistency(s), "");
    EXPECT_EQ(s.Count(), 8u);

    // The edits are lambdas so that Find runs when its step runs and sees the tree as the earlier
    // steps left it. InsertAfter returns a node without a name, so it is given one for Shape to
    // show.
    struct Step {
        const char* what;
        std::function<void()> edit;
        const char* shape;
    } steps[] = {
        {"insert in the middle", [&] { s.SetName(s.InsertAfter(Find(s, "a1")), "x"); },
         "a[a1 x a2 a3] b c[c1[c11]]"},
        {"insert after the last child", [&] { s.SetName(s.InsertAfter(Find(s, "a3")), "y"); },
         "a[a1 x a2 a3 y] b c[c1[c11]]"},
        {"insert after a top-level node", [&] { s.SetName(s.InsertAfter(Find(s, "a")), "t"); },
         "a[a1 x a2 a3 y] t b c[c1[c11]]"},
        {"append to a leaf", [&] { Build(s, "b1", Find(s, "b")); },
         "a[a1 x a2 a3 y] t b[b1] c[c1[c11]]"},
        {"delete a middle child", [&] { s.DeleteNode(Find(s, "a2")); },
         "a[a1 x a3 y] t b[b1] c[c1[c11]]"},
        {"delete the first child", [&] { s.DeleteNode(Find(s, "a1")); },
         "a[x a3 y] t b[b1] c[c1[c11]]"},
        {"delete the last child", [&] { s.DeleteNode(Find(s, "y")); },
         "a[x a3] t b[b1] c[c1[c11]]"},
        {"delete an only child", [&] { s.DeleteNode(Find(s, "b1")); }, "a[x a3] t b c[c1[c11]]"},
        {"append after deletes", [&] { Build(s, "z", Find(s, "a")); }, "a[x a3 z] t b c[c1[c11]]"},
        {"delete a subtree", [&] { s.DeleteNode(Find(s, "c")); }, "a[x a3 z] t b"},
        {"delete the first top-level node", [&] { s.DeleteNode(Find(s, "a")); }, "t b"},
    };
    for (const Step& step : steps) {
        step.edit();
        EXPECT_EQ(Shape(s), step.shape) << step.what;
        // Shape shows names and nesting; this second check covers links that a plain walk down the
        // tree would not reveal.
        EXPECT_EQ(Inconsistency(s), "") << step.what;
    }
    // The running total: 8 nodes, plus x, y, t and b1 makes 12, minus four single deletions 8,
    // plus z 9, minus the three nodes under and including c 6, minus a with its three children 2.
    EXPECT_EQ(s.Count(), 2u);
    EXPECT_EQ(s.Level(Find(s, "b")), 0);
}

TEST(TNodeStore, DeletingASubtreeTakesSelectionFocusAndSideTextsWithIt) {
    TNodeStore s;
    // y is reached from x2 only by climbing through x1 and x, both freed by then.
    Build(s, "a[a1 a2[x[x1[x2]] y] a3] b");
    const TNodeId a2 = Find(s, "a2");
    // x and y are both children of a2, so selecting the second keeps the first. All of the
    // selection, the focus and the original number then lie in the subtree that is deleted later.
    s.SetSelected(Find(s, "x"), true);
    s.SetSelected(Find(s, "y"), true);
    s.SetFocus(Find(s, "y"), kColumnValue);
    s.SetOriginalNumber(Find(s, "x"), "12345678901234567890");
    ASSERT_EQ(s.SelectedCount(), 2u);

    // A deletion elsewhere leaves them alone.
    s.DeleteNode(Find(s, "b"));
    EXPECT_EQ(s.SelectedCount(), 2u);
    EXPECT_EQ(s.FocusedNode(), Find(s, "y"));

    // Removes five nodes at once: a2, x, x1, x2 and y. The selection count has to drop by the
    // selected ones among them, and the focus has to be given up, although neither was named in
    // the call.
    s.DeleteNode(a2);
    EXPECT_EQ(Shape(s), "a[a1 a3]");
    EXPECT_EQ(Inconsistency(s), "");
    EXPECT_EQ(s.SelectedCount(), 0u);
    EXPECT_TRUE(s.SelectedNodes().empty());
    EXPECT_EQ(s.FirstSelected(), kNoNode);
    EXPECT_EQ(s.FocusedNode(), kNoNode);
    // The focused node is gone but the column is kept.
    EXPECT_EQ(s.FocusedColumn(), kColumnValue);

    // Selecting again works from a clean state: the old selection parent is gone.
    s.SetSelected(Find(s, "a1"), true);
    EXPECT_EQ(Names(s, s.SelectedNodes()), "a1");
    EXPECT_EQ(s.SelectionParent(), Find(s, "a"));
}

TEST(TNodeStore, DeletedSlotsAreReusedWithFreshRecords) {
    TNodeStore s;
    Build(s, "a[a1 a2 a3] b");
    const TNodeId a = Find(s, "a");
    s.SetSelected(Find(s, "a2"), true);
    // The slots expected to come free: a and its three children, four in all.
    std::set<TNodeId> freed{a};
    for (TNodeId c = s.FirstChild(a); c != kNoNode; c = s.NextSibling(c)) {
        // Every field is given a value that differs from a new node's, so anything left over in a
        // slot shows up when it is used again. a2 carries the selected flag as well.
        freed.insert(c);
        s.SetData(c, {"old", "old value", 6, 1});
        s.SetOriginalNumber(c, "1.50");
        s.SetExpanded(c, true);
        s.SetVisible(c, false);
    }
    s.DeleteNode(a);
    ASSERT_EQ(s.Count(), 1u);

    std::set<TNodeId> reused;
    // Exactly as many appends as there are free slots. They go below b, a different parent from
    // before, so the level has to be worked out anew too.
    for (int i = 0; i < 4; ++i) {
        const TNodeId n = s.AppendChild(Find(s, "b"));
        reused.insert(n);
        EXPECT_EQ(s.Data(n), TNodeData{});
        EXPECT_FALSE(s.HasOriginalNumber(n));
        EXPECT_EQ(s.OriginalNumber(n), "");
        EXPECT_TRUE(s.IsVisible(n));
        EXPECT_FALSE(s.Expanded(n));
        EXPECT_FALSE(s.Selected(n));
        EXPECT_EQ(s.Level(n), 1);
    }
    // Compared as sets, because the order in which freed slots are handed out is not part of what
    // is checked. All four must be used before the store takes a new one.
    EXPECT_EQ(reused, freed);
    EXPECT_EQ(s.SelectedCount(), 0u);
    EXPECT_EQ(Inconsistency(s), "");
    // With the free slots used up, the fifth node gets an id that was not among them.
    const TNodeId fresh = s.AppendChild();
    EXPECT_EQ(freed.count(fresh), 0u);
}

TEST(TNodeStore, IndicesStayRightAfterManyEditsInsideABracket) {
    TNodeStore s;
    const TNodeId arr = s.AppendChild();
    std::vector<TNodeId> kids;
    for (int i = 0; i < 1000; ++i) {
        kids.push_back(s.AppendChild(arr));
    }
    {
        TNodeStore::TUpdateGuard guard(s);
        // Deletes indices 0, 3, 6 up to 999, which is 334 of the 1000 nodes. The first ones left
        // are 1, 2, 4, 5, so their indices become 0, 1, 2, 3.
        for (std::size_t i = 0; i < kids.size(); i += 3) {
            s.DeleteNode(kids[i]);
        }
        // Asked inside the bracket, the index is already right.
        EXPECT_EQ(s.SiblingIndex(kids[1]), 0u);
        EXPECT_EQ(s.SiblingIndex(kids[2]), 1u);
        EXPECT_EQ(s.SiblingIndex(kids[4]), 2u);
        // Pushes kids[2] from index 1 to 2. kids[998] in the next line is the last child by now,
        // since 999 was deleted, so the second insertion happens at the very end.
        s.InsertAfter(kids[1]);
        s.InsertAfter(kids[998]);
        EXPECT_EQ(s.SiblingIndex(kids[2]), 2u);
    }
    // 1000 - 334 + 2 = 668 children.
    EXPECT_EQ(s.ChildCount(arr), 1000u - 334u + 2u);
    EXPECT_EQ(Inconsistency(s), "");
}

TEST(TNodeStore, ChildAtAgreesWithTheLinksAfterEdits) {
    TNodeStore s;
    // One parent with 500 children and one with 5, so that lookup by index is tried on a wide and
    // on a narrow list.
    const TNodeId big = s.AppendChild();
    const TNodeId small = s.AppendChild();
    for (int i = 0; i < 500; ++i) {
        s.AppendChild(big);
    }
    for (int i = 0; i < 5; ++i) {
        s.AppendChild(small);
    }
    // Follows the sibling links as the reference and asks ChildAt for the same positions. When the
    // loop ends, i equals the number of children, the first index that must give no node.
    auto expectMatches = [&](TNodeId parent) {
        std::uint32_t i = 0;
        for (TNodeId c = s.FirstChild(parent); c != kNoNode; c = s.NextSibling(c), ++i) {
            ASSERT_EQ(s.ChildAt(parent, i), c) << "index " << i;
        }
        EXPECT_EQ(s.ChildAt(parent, i), kNoNode);
    };
    expectMatches(big);
    expectMatches(small);
    expectMatches(kRoot);
    // A remembered child list must not outlive a change of the children.
    const TNodeId third = s.ChildAt(big, 3);
    // The node at index 3 was fetched just before, so a child list may be remembered at this
    // point. Once index 2 is deleted that same node must answer to 2.
    s.DeleteNode(s.ChildAt(big, 2));
    EXPECT_EQ(s.ChildAt(big, 2), third);
    s.InsertAfter(s.ChildAt(big, 0));
    expectMatches(big);
    // Puts higher ids first, so the order changes from what was built and the lookup has to
    // follow.
    s.SortTree([&](TNodeId a, TNodeId b) { return a < b ? 1 : (a > b ? -1 : 0); });
    expectMatches(big);
}

// No append succeeds after b is deleted, so its slot stays free and its old id stays invalid
// throughout. Once a new node took the slot, the same id would be valid again.
TEST(TNodeStore, WrongNodesAreRefused) {
    TNodeStore s;
    const TNodeId a = s.AppendChild();
    const TNodeId b = s.AppendChild(a);
    s.DeleteNode(b);
    EXPECT_THROW(s.DeleteNode(kRoot), std::invalid_argument);
    EXPECT_THROW(s.DeleteNode(b), std::invalid_argument);
    EXPECT_THROW(s.InsertAfter(kRoot), std::invalid_argument);
    EXPECT_THROW(s.AppendChild(b), std::invalid_argument);
    EXPECT_THROW(s.AppendChild(12345), std::invalid_argument);
    EXPECT_THROW(s.SetValue(b, "x"), std::invalid_argument);
    EXPECT_THROW(s.SetFocusedColumn(2), std::invalid_argument);
    EXPECT_THROW(s.SetFocusedNode(b), std::invalid_argument);
    EXPECT_FALSE(s.IsValid(b));
    // The root can be given children and asked for its level, yet it does not count as a valid
    // node.
    EXPECT_FALSE(s.IsValid(kRoot));
    EXPECT_TRUE(s.IsValid(a));
    // A refused call must leave the tree as it was, not half changed.
    EXPECT_EQ(Inconsistency(s), "");
}

TEST(TNodeStore, DeepTreesNeedNoDeepStack) {
    // Deeper than any document the parser accepts; everything must stay iterative.
    constexpr int kDepth = 50000;
    TNodeStore s;
    TNodeId n = kRoot;
    // Each node becomes the parent of the next, giving one chain with levels 0 to 49999. Work that
    // called itself once for each level could run out of stack here.
    for (int i = 0; i < kDepth; ++i) {
        n = s.AppendChild(n);
    }
    s.AppendChild(kRoot);
    EXPECT_EQ(s.Level(n), kDepth - 1);
    s.ExpandAll();
    EXPECT_EQ(s.CountOnView(), s.Count());
    EXPECT_TRUE(s.IsOnView(n));
    EXPECT_EQ(Inconsistency(s), "");
    // Higher ids sort first, so the single node appended last moves in front of the chain, which
    // is then the root's child at index 1. Deleting that index removes all 50000 nodes and leaves
    // one.
    s.SortTree([](TNodeId a, TNodeId b) { return int(b) - int(a); });
    EXPECT_EQ(s.Level(n), kDepth - 1);
    s.DeleteNode(s.ChildAt(kRoot, 1));
    EXPECT_EQ(s.Count(), 1u);
}

TEST(TNodeStore, LevelsBeyondTheRecordsRangeAreRefused) {
    TNodeStore s;
    TNodeId n = kRoot;
    // 65535 nodes in a chain have levels 0 to 65534, the deepest accepted. One more child would be
    // at level 65535; the append throws and the count stays the same.
    for (int i = 0; i < 65535; ++i) {
        n = s.AppendChild(n);
    }
    EXPECT_EQ(s.Level(n), 65534);
    EXPECT_THROW(s.AppendChild(n), std::length_error);
    EXPECT_EQ(s.Count(), 65535u);
}

TEST(TNodeStore, VisibilityOnViewFollowsAncestors) {
    TNodeStore s;
    Build(s, "a[a1[a11] a2] b");
    const TNodeId a = Find(s, "a"), a1 = Find(s, "a1"), a11 = Find(s, "a11");
    const TNodeId a2 = Find(s, "a2"), b = Find(s, "b");
    EXPECT_EQ(s.CountOnView(), 2u); // everything collapsed: a, b
    s.SetExpanded(a, true);
    // The top-level a and b, and with a expanded a1 and a2: four. Expanding a1 adds a11 and makes
    // five.
    EXPECT_EQ(s.CountOnView(), 4u);
    EXPECT_FALSE(s.IsOnView(a11));
    s.SetExpanded(a1, true);
    EXPECT_TRUE(s.FullyVisible(a11));
    EXPECT_EQ(s.CountOnView(), 5u);
    s.SetVisible(a1, false);
    EXPECT_FALSE(s.IsOnView(a1));
    EXPECT_FALSE(s.IsOnView(a11)); // own flag still set, ancestor hidden
    EXPECT_TRUE(s.IsVisible(a11));
    EXPECT_TRUE(s.IsOnView(a2));
    // Hiding a1 takes it and a11 away, leaving a, a2 and b. Then b is hidden and a collapsed,
    // which leaves a alone.
    EXPECT_EQ(s.CountOnView(), 3u);
    s.SetVisible(b, false);
    s.SetExpanded(a, false);
    EXPECT_EQ(s.CountOnView(), 1u);
    EXPECT_FALSE(s.IsOnView(kRoot));
    // The root cannot be hidden or collapsed.
    s.SetVisible(kRoot, false);
    s.SetExpanded(kRoot, false);
    EXPECT_TRUE(s.IsVisible(kRoot));
    // Hiding or collapsing the root is ignored instead of refused, so the whole tree cannot vanish
    // and the count stays 1.
    EXPECT_TRUE(s.Expanded(kRoot));
    EXPECT_EQ(s.CountOnView(), 1u);
}

// The fixed seed gives the same twenty trees on each run, and the message names the round that
// failed.
TEST(TNodeStore, CountAndWalkOnViewMatchTheNodesOnViewOfARandomTree) {
    std::mt19937 random(20240607);
    for (int round = 0; round < 20; ++round) {
        TNodeStore s;
        std::vector<TNodeId> nodes{kRoot};
        for (int i = 0; i < 400; ++i) {
            // The parent is picked from all nodes made so far, the root included, which mixes wide
            // and deep places in one tree.
            nodes.push_back(s.AppendChild(nodes[random() % nodes.size()]));
        }
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            // About one node in five is hidden and one in three collapsed, leaves too. That leaves
            // many nodes whose own flag is set while an ancestor keeps them off the view.
            s.SetVisible(nodes[i], random() % 5 != 0);
            s.SetExpanded(nodes[i], random() % 3 != 0);
        }
        std::vector<TNodeId> expected;
        // The reference walks the whole tree and asks about each node separately. FirstOnView and
        // NextOnView skip over hidden parts instead, and must give the same nodes in the same
        // order.
        for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
            if (s.IsOnView(n)) {
                expected.push_back(n);
            }
        }
        std::vector<TNodeId> walked;
        for (TNodeId n = s.FirstOnView(); n != kNoNode; n = s.NextOnView(n)) {
            walked.push_back(n);
        }
        EXPECT_EQ(walked, expected) << "round " << round;
        EXPECT_EQ(s.CountOnView(), expected.size()) << "round " << round;
    }
}

// The count is kept cheap while nothing was hidden or expanded: it must still follow every
// change that can make it differ from the number of top-level nodes.
TEST(TNodeStore, CountOnViewFollowsEveryKindOfChange) {
    TNodeStore s;
    TNodeStore other;
    Build(s, "a[a1[a11] a2] b c[c1]");
    Build(other, "x[y[z]]");
    // The second store starts fully expanded, so adopting it swaps a tree that has expanded nodes
    // for one that may not.
    other.ExpandAll();
    // The steps build on each other and are looked up by name when they run. Some change nothing,
    // such as collapsing a node that is already collapsed, and the count must survive those as
    // well.
    const struct {
        const char* What;
        std::function<void()> Do;
    } steps[] = {
        {"as built", [] {}},
        {"append", [&] { s.AppendChild(Find(s, "c1")); }},
        {"insert", [&] { s.InsertAfter(Find(s, "a")); }},
        {"delete", [&] { s.DeleteNode(Find(s, "b")); }},
        {"show what is shown", [&] { s.SetVisible(Find(s, "a"), true); }},
        {"collapse what is collapsed", [&] { s.SetExpanded(Find(s, "a"), false); }},
        {"expand", [&] { s.SetExpanded(Find(s, "a"), true); }},
        {"collapse", [&] { s.SetExpanded(Find(s, "a"), false); }},
        {"clear",
         [&] {
             s.Clear();
             Build(s, "a[a1[a11] a2] b c[c1]");
         }},
        {"hide", [&] { s.SetVisible(Find(s, "a2"), false); }},
        {"hide a top-level node", [&] { s.SetVisible(Find(s, "b"), false); }},
        {"clear again",
         [&] {
             // a2 and b were hidden just before. After clearing and building again all three
             // top-level nodes show, so the count has to be 3, with no trace of the hidden ones.
             s.Clear();
             Build(s, "a[a1[a11] a2] b c[c1]");
         }},
        {"expand all", [&] { s.ExpandAll(); }},
        {"collapse all", [&] { s.CollapseAll(); }},
        {"adopt an expanded tree", [&] { s.Adopt(other); }},
        {"the other side gets the old tree", [&] { other.SetVisible(other.First(), false); }},
        {"adopt it back", [&] { s.Adopt(other); }},
    };
    for (const auto& step : steps) {
        step.Do();
        // Both stores are checked after each step, because an adoption changes the two of them and
        // whatever was remembered for the count has to go along with the nodes.
        for (TNodeStore* store : {&s, &other}) {
            std::uint32_t walked = 0;
            for (TNodeId n = store->FirstOnView(); n != kNoNode; n = store->NextOnView(n)) {
                ++walked;
            }
            EXPECT_EQ(store->CountOnView(), walked) << step.What;
        }
    }
}

TEST(TNodeStore, TreeOrderWalksStayInsideTheSubtreeAsked) {
    TNodeStore s;
    Build(s, "a[a1[a11 a12] a2] b[b1]");
    const TNodeId a1 = Find(s, "a1");
    std::vector<TNodeId> inside;
    // With a1 as the limit the walk ends after a12 instead of going on to a2, which follows in
    // tree order.
    for (TNodeId n = a1; n != kNoNode; n = s.Next(n, a1)) {
        inside.push_back(n);
    }
    EXPECT_EQ(Names(s, inside), "a1 a11 a12");
    EXPECT_EQ(s.NextSkipChildren(a1), Find(s, "a2"));
    EXPECT_EQ(s.NextSkipChildren(Find(s, "a2")), Find(s, "b"));
    // Skipping the children of the node that is itself the limit leaves nothing to visit. In the
    // next line b is the last top-level node, so its child b1 is skipped and the tree is at its
    // end.
    EXPECT_EQ(s.NextSkipChildren(a1, a1), kNoNode);
    EXPECT_EQ(s.NextSkipChildren(Find(s, "b")), kNoNode);
    EXPECT_EQ(s.Next(kRoot), s.First());
    // Going back from the first node gives no node, not the root.
    EXPECT_EQ(s.Previous(s.First()), kNoNode);
}

// A leaf's level comes from its parent, a parent's from its own record: both must agree with
// the ancestors above every node, and the walk that carries the level along with them, while
// leaves become parents and subtrees go and come back.
TEST(TNodeStore, LevelsFollowTheAncestorsThroughEdits) {
    std::mt19937 random(20251225);
    TNodeStore s;
    std::vector<TNodeId> nodes{kRoot};
    // Climbs from each node to the root and counts the steps, then compares that with the stored
    // level and with the one NextWithLevel keeps up to date through its reference argument. The
    // level starts at 0 because the first node is at the top.
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        int level = 0;
        for (TNodeId n = s.First(); n != kNoNode; n = s.NextWithLevel(n, level)) {
            int ancestors = 0;
            for (TNodeId p = s.Parent(n); p != kRoot; p = s.Parent(p)) {
                ++ancestors;
            }
            ASSERT_EQ(s.Level(n), ancestors) << n;
            ASSERT_EQ(level, ancestors) << n;
        }
        EXPECT_EQ(Inconsistency(s), "");
    };
    for (int i = 0; i < 600; ++i) {
        nodes.push_back(s.AppendChild(nodes[random() % nodes.size()], {"n", "1", 1, 1}));
    }
    check("appended");
    const TNodeId taken = s.FirstChild(s.ChildAt(kRoot, 0));
    // Read while the node is still linked in; after DetachNode there would be no parent or
    // neighbour to ask about. AttachNode uses it to put the subtree back.
    const TNodeStore::TPlace place = s.PlaceOf(taken);
    s.DetachNode(taken);
    check("detached");
    s.AttachNode(taken, place);
    check("attached");
    s.DeleteNode(s.ChildAt(kRoot, 1));
    for (int i = 0; i < 200; ++i) { // into reused slots, below old and new parents
        TNodeId parent = kRoot;
        // Walks down from the root by 0 to 5 random steps and stops early at a leaf. The ids in
        // nodes are no good as parents any more, since some belong to the subtree just deleted.
        for (int k = random() % 6; k > 0 && s.FirstChild(parent) != kNoNode; --k) {
            parent = s.ChildAt(parent, random() % s.ChildCount(parent));
        }
        s.AppendChild(parent);
    }
    check("deleted and appended again");
}

TEST(TNodeStore, OnlySiblingsOfOneParentAreSelectedTogether) {
    TNodeStore s;
    Build(s, "a[a1 a2 a3] b[b1 b2] c");
    const TNodeId a1 = Find(s, "a1"), a3 = Find(s, "a3");
    // The later sibling is selected first, so a list in order of selection would come out the
    // other way round.
    s.SetSelected(a3, true);
    s.SetSelected(a1, true);
    EXPECT_EQ(Names(s, s.SelectedNodes()), "a1 a3"); // tree order, not selection order
    EXPECT_EQ(s.FirstSelected(), a1);
    EXPECT_EQ(s.SelectedCount(), 2u);

    s.SetSelected(Find(s, "b2"), true); // not a sibling: the old selection goes
    EXPECT_EQ(Names(s, s.SelectedNodes()), "b2");
    EXPECT_FALSE(s.Selected(a1));
    EXPECT_EQ(s.SelectedCount(), 1u);

    s.SetSelected(Find(s, "b"), true); // the parent of the selection is no sibling either
    EXPECT_EQ(Names(s, s.SelectedNodes()), "b");
    // b and c are both children of the root, so c joins the selection instead of replacing it.
    s.SetSelected(Find(s, "c"), true);
    EXPECT_EQ(Names(s, s.SelectedNodes()), "b c");
    s.SetSelected(Find(s, "b"), false);
    EXPECT_EQ(Names(s, s.SelectedNodes()), "c");
    s.ClearSelection();
    EXPECT_EQ(s.SelectedCount(), 0u);
    EXPECT_FALSE(s.Selected(Find(s, "c")));
}

TEST(TNodeStore, SelectAllTakesTheSelectionParentsChildren) {
    TNodeStore s;
    Build(s, "a[a1 a2 a3] b c");
    const TNodeId a = Find(s, "a");
    s.SetVisible(Find(s, "c"), false);
    // Nothing is selected yet, so the root's children are taken. The argument true leaves out the
    // hidden c; false takes it in as well.
    s.SelectAll(true);
    EXPECT_EQ(Names(s, s.SelectedNodes()), "a b");
    s.SelectAll(false);
    EXPECT_EQ(Names(s, s.SelectedNodes()), "a b c");

    // Selecting a2 makes a the parent whose children SelectAll works on from here.
    s.SetSelected(Find(s, "a2"), true);
    s.SetVisible(Find(s, "a3"), false);
    s.SelectAll(true); // a is collapsed: none of its children is on view
    // With nothing on view to select, the existing selection stays instead of being emptied.
    EXPECT_EQ(Names(s, s.SelectedNodes()), "a2");
    s.SetExpanded(a, true);
    s.SelectAll(true);
    // a is open now and a3 hidden, which leaves a1 and a2. a2 was selected already and must not be
    // counted twice, hence 2 below.
    EXPECT_EQ(Names(s, s.SelectedNodes()), "a1 a2");
    EXPECT_EQ(s.SelectedCount(), 2u);
}

TEST(TNodeStore, SelectAllOnViewSpansParentsUntilTheNextClick) {
    TNodeStore s;
    Build(s, "a[a1 a2[a21]] b c[c1]");
    s.SetExpanded(Find(s, "a"), true);
    s.SetVisible(Find(s, "a1"), false);
    s.SetVisible(Find(s, "b"), false);
    s.SelectAllOnView(); // a2 is collapsed, c too: their children are off view
    // Three nodes from two parents: a and c under the root, a2 under a. a1 and b are hidden.
    EXPECT_EQ(Names(s, s.SelectedNodes()), "a a2 c");
    EXPECT_EQ(s.SelectedCount(), 3u);
    EXPECT_EQ(s.FirstSelected(), Find(s, "a"));
    EXPECT_EQ(s.SelectionParent(), TNodeStore::kRoot);

    // Taking one node out of such a mixed selection removes that node alone, even though its
    // parent is not the selection parent.
    s.SetSelected(Find(s, "a2"), false);
    EXPECT_EQ(Names(s, s.SelectedNodes()), "a c");
    s.SetSelected(Find(s, "c1"), true); // an ordinary selection goes back to one parent
    EXPECT_EQ(Names(s, s.SelectedNodes()), "c1");
    EXPECT_FALSE(s.Selected(Find(s, "a")));

    s.SelectAllOnView();
    // a and the selected a2 below it leave the selection together, so c remains.
    s.DeleteNode(Find(s, "a"));
    EXPECT_EQ(Names(s, s.SelectedNodes()), "c");
    s.ClearSelection();
    EXPECT_EQ(s.SelectedCount(), 0u);
    // A count of 0 could hide a flag left set on some node, so each node is asked as well.
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        EXPECT_FALSE(s.Selected(n));
    }
}

TEST(TNodeStore, SortingReordersEveryParentsChildrenStably) {
    TNodeStore s;
    Build(s, "b[z x y] a2 a1[q p] a2 c");
    // Compares the first letter only, so "a2", "a1" and the second "a2" tie.
    const auto byFirstLetter = [&](TNodeId l, TNodeId r) {
        return int(s.Name(l)[0]) - int(s.Name(r)[0]);
    };
    // The id of the first "a2" tells it apart from the second, which a comparison of shapes could
    // not do.
    const TNodeId firstA2 = s.ChildAt(kRoot, 1);
    s.SortTree(byFirstLetter);
    EXPECT_EQ(Shape(s), "a2 a1[p q] a2 b[x y z] c");
    EXPECT_EQ(s.ChildAt(kRoot, 0), firstA2);
    EXPECT_EQ(Inconsistency(s), "");
    // Turns the letters round but leaves ties at 0, so a2, a1, a2 keep the order they had. Sorting
    // ascending and reading backwards would fail on exactly that.
    s.SortTree([&](TNodeId l, TNodeId r) { return -byFirstLetter(l, r); });
    EXPECT_EQ(Shape(s), "c b[z y x] a2 a1[q p] a2");
    EXPECT_EQ(s.SiblingIndex(Find(s, "c")), 0u);
    EXPECT_EQ(s.SiblingIndex(Find(s, "x")), 2u);
    EXPECT_EQ(Inconsistency(s), "");

    // Nonsense comparisons may give any order, but never lose or break a node.
    std::mt19937 random(7);
    // Answers -1, 0 or 1 at random, even for the same pair. The standard library's sorts require a
    // consistent order, so the store's sort has to stay within bounds without that promise. All
    // ten nodes must still be there.
    s.SortTree([&](TNodeId, TNodeId) { return int(random() % 3) - 1; });
    EXPECT_EQ(s.Count(), 10u);
    EXPECT_EQ(Inconsistency(s), "");
}

TEST(TNodeStore, OriginalNumberTextIsKeptUntilTheValueChanges) {
    TNodeStore s;
    // The value text has fifteen significant digits while the original below has eighteen, so the
    // last digits can be recovered from the original text alone.
    const TNodeId n = s.AppendChild(kRoot, {"id", "1.23456789012346E17", 1, 1});
    const TNodeId other = s.AppendChild(kRoot, {"x", "1", 1, 1});
    s.SetOriginalNumber(n, "123456789012345678");
    EXPECT_TRUE(s.HasOriginalNumber(n));
    EXPECT_EQ(s.OriginalNumber(n), "123456789012345678");
    EXPECT_EQ(s.OriginalNumber(other), "");
    // Type and name can change without touching the number, so the original stays.
    s.SetNodeType(n, jsString);
    s.SetName(n, "renamed");
    EXPECT_EQ(s.OriginalNumber(n), "123456789012345678");
    s.SetValue(n, "1.23456789012346E17"); // even the same text: it is a new value now
    EXPECT_FALSE(s.HasOriginalNumber(n));
    EXPECT_EQ(s.OriginalNumber(n), "");
    s.SetOriginalNumber(n, "5");
    // Replacing the whole record sets the value too, and so drops the original just as SetValue
    // does.
    s.SetData(n, {"id", "6", 1, 1});
    EXPECT_FALSE(s.HasOriginalNumber(n));
    s.SetOriginalNumber(other, "1.0");
    // An empty text removes the original.
    s.SetOriginalNumber(other, "");
    EXPECT_FALSE(s.HasOriginalNumber(other));
}

TEST(TNodeStore, OriginalNumbersNeverLeakIntoValuesOtherNodesShare) {
    // "0" is stored once for every node that shows it; an original behind one of them must not
    // show up behind the others.
    TNodeStore s;
    const TNodeId plain = s.AppendChild(kRoot, {"a", "0", 1, 1});
    // The last argument is the original text, set while the node is made. The node after it asks
    // for a plain "0" and must not find this one instead.
    const TNodeId negative = s.AppendChild(kRoot, {"b", "0", 1, 1}, "-0");
    const TNodeId later = s.AppendChild(kRoot, {"c", "0", 1, 1});
    const TNodeId set = s.AppendChild(kRoot, {"d", "0", 1, 1});
    // The same through the setter: the node moves away from the "0" it shared, while the others
    // keep theirs.
    s.SetOriginalNumber(set, "-0.0");
    for (const TNodeId n : {plain, negative, later, set}) {
        EXPECT_EQ(s.Value(n), "0");
    }
    EXPECT_EQ(s.OriginalNumber(negative), "-0");
    EXPECT_EQ(s.OriginalNumber(set), "-0.0");
    EXPECT_FALSE(s.HasOriginalNumber(plain));
    EXPECT_FALSE(s.HasOriginalNumber(later));
    // An original on a node without a value text, and replacing an original.
    const TNodeId empty = s.AppendChild();
    // Here is no value text for the original to stand behind, yet it must be kept and the value
    // must stay empty.
    s.SetOriginalNumber(empty, "1e400");
    EXPECT_EQ(s.Value(empty), "");
    EXPECT_EQ(s.OriginalNumber(empty), "1e400");
    // Exchanges one original for another, then removes it; in both steps the value "0" stays
    // readable.
    s.SetOriginalNumber(negative, "-0e5");
    EXPECT_EQ(s.Value(negative), "0");
    EXPECT_EQ(s.OriginalNumber(negative), "-0e5");
    s.SetOriginalNumber(negative, "");
    EXPECT_EQ(s.Value(negative), "0");
    EXPECT_EQ(s.OriginalNumber(negative), "");
    // Data leaves the original out: a node that has one still compares equal to its four plain
    // fields.
    EXPECT_EQ(s.Data(set), (TNodeData{"d", "0", 1, 1}));
}

TEST(TNodeStore, OriginalNumbersOfManyNodesSurviveDeletesAroundThem) {
    TNodeStore s;
    std::vector<TNodeId> nodes;
    for (int i = 0; i < 3000; ++i) {
        nodes.push_back(s.AppendChild());
        s.SetOriginalNumber(nodes.back(), std::to_string(i) + ".000");
    }
    // Every second node goes, so each one left has had its neighbours removed. Their texts contain
    // their own index, which would expose a mix-up between nodes.
    for (std::size_t i = 0; i < nodes.size(); i += 2) {
        s.DeleteNode(nodes[i]);
    }
    for (std::size_t i = 1; i < nodes.size(); i += 2) {
        ASSERT_EQ(s.OriginalNumber(nodes[i]), std::to_string(i) + ".000") << i;
    }
    // 1500 nodes were deleted and 1500 are made now, so these take the freed slots, where an
    // original of the earlier node could have stayed behind.
    for (int i = 0; i < 1500; ++i) {
        EXPECT_FALSE(s.HasOriginalNumber(s.AppendChild()));
    }
}

TEST(TNodeStore, TextsStayValidWhileOtherNodesChange) {
    TNodeStore s;
    const TNodeId n = s.AppendChild(kRoot, {"name", "a value", 2, 1});
    const TNodeData before = s.Data(n);
    // The address is kept as well as the text: if storage were moved while growing, the characters
    // might still match but the pointer would not.
    const char* const valueAt = before.Value.data();
    for (int i = 0; i < 100000; ++i) {
        // The texts passed in are temporaries that end with the statement, so the store has to
        // make its own copies of them. There are seven different names and one long value.
        s.AppendChild(kRoot, {"name" + std::to_string(i % 7), std::string(40, 'v'), 2, 1});
    }
    EXPECT_EQ(before.Value.data(), valueAt);
    EXPECT_EQ(before, s.Data(n));
    // 3 MiB in a single text, to try one far larger than the others.
    const std::string huge(3 << 20, 'h');
    s.SetValue(n, huge);
    EXPECT_EQ(s.Value(n), huge);
    // The view taken before the change still reads the old text; giving the node a new value must
    // not overwrite or free the old one.
    EXPECT_EQ(before.Value, "a value");
}

TEST(TNodeStore, NamesAreStoredOnceWhateverTheirPlace) {
    // Records whose members come in changing orders and names, so that the name at a place
    // sometimes is and sometimes is not the one the record before had there.
    TNodeStore s;
    const std::vector<std::vector<std::string>> records = {{"id", "name", "tags"},
                                                           {"id", "name", "tags"},
                                                           {"name", "id"},
                                                           {"id", "x", "tags", "y"},
                                                           {"", "id"},
                                                           {"id", "name", "tags"}};
    // The ids, arranged like records, so that made[r][m] is the node for records[r][m].
    std::vector<std::vector<TNodeId>> made;
    for (const auto& names : records) {
        const TNodeId record = s.AppendChild(kRoot, {"", "null", 6, 1});
        made.emplace_back();
        for (const std::string& name : names) {
            made.back().push_back(s.AppendChild(record, {name, "1", 1, 1}));
        }
    }
    std::map<std::string, const char*> stored;
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t m = 0; m < records[r].size(); ++m) {
            const std::string_view name = s.Name(made[r][m]);
            ASSERT_EQ(name, records[r][m]);
            if (!name.empty()) {
                // emplace keeps the first address seen for a name and returns that entry when the
                // name comes again, so the next line compares every later copy with the first.
                // Empty names are left out.
                const auto [it, added] = stored.emplace(records[r][m], name.data());
                EXPECT_EQ(it->second, name.data()) << name << " stored twice";
            }
        }
    }
    // id, name, tags, x and y.
    EXPECT_EQ(stored.size(), 5u);
}

// A wide parent's names are stored without the lookup table only when they hardly repeat, and
// read back right on both sides of that decision, appended in turns with other parents too.
TEST(TNodeStore, NamesOfWideParentsReadBackWhetherSharedOrNot) {
    TNodeStore s;
    const TNodeId distinct = s.AppendChild(kRoot, {"distinct", "null", 6, 1});
    const TNodeId repeating = s.AppendChild(kRoot, {"repeating", "null", 6, 1});
    const TNodeId other = s.AppendChild(kRoot, {"other", "null", 6, 1});
    constexpr int kMembers = 10000;
    std::vector<TNodeId> d, r;
    for (int i = 0; i < kMembers; ++i) {
        d.push_back(s.AppendChild(distinct, {"field" + std::to_string(i), "1", 1, 1}));
    }
    for (int i = 0; i < kMembers; ++i) {
        // Fifty different names in 10000 members. After every thousandth one a member goes to a
        // third parent, so that the repeating parent is not filled in one unbroken run.
        r.push_back(s.AppendChild(repeating, {"k" + std::to_string(i % 50), "1", 1, 1}));
        if (i % 1000 == 999) {
            s.AppendChild(other, {"field" + std::to_string(i), "1", 1, 1}); // in between
        }
    }
    for (int i = 0; i < kMembers; ++i) {
        ASSERT_EQ(s.Name(d[i]), "field" + std::to_string(i));
        ASSERT_EQ(s.Name(r[i]), "k" + std::to_string(i % 50));
    }
    // Repeating names stay shared all along.
    for (int i = 50; i < kMembers; ++i) {
        // Equal addresses, not just equal texts: member 50 must use the same stored "k0" as member
        // 0.
        ASSERT_EQ(s.Name(r[i]).data(), s.Name(r[i % 50]).data()) << i;
    }
    // Renaming to a name a wide parent had still finds the right text.
    s.SetName(s.FirstChild(other), "field9999");
    EXPECT_EQ(s.Name(s.FirstChild(other)), "field9999");
    // The wide parent built after this is another with distinct names, and it must read back right
    // whatever the store had noted about the names of the parents before.
    s.Clear();
    const TNodeId again = s.AppendChild(kRoot, {"again", "null", 6, 1});
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(s.Name(s.AppendChild(again, {"n" + std::to_string(i), "1", 1, 1})),
                  "n" + std::to_string(i));
    }
}

TEST(TNodeStore, NodesOnEveryRecordPageKeepTheirDataAndLinks) {
    // Past four boundaries of the store's link pages (2^18 each) and one of its record pages
    // (2^20 records each), with nodes linked across them.
    TNodeStore s;
    constexpr int kNodes = 1100000;
    // 2^19 is 524288. With about 1.1 million nodes, ids cross this multiple and its double,
    // 1048576, and the slots around those places are freed and filled again below.
    constexpr TNodeId kPage = TNodeId{1} << 19;
    std::vector<TNodeId> nodes;
    nodes.reserve(kNodes);
    TNodeId parent = kRoot;
    for (int i = 0; i < kNodes; ++i) {
        // A new group for every 1000 nodes, so 1100 groups come on top of kNodes.
        if (i % 1000 == 0) {
            parent = s.AppendChild(kRoot, {"group", "null", 5, 1});
        }
        const std::string text = std::to_string(i);
        // Every third node carries an original text; node 3 has the value "3" and the original
        // "3.0".
        nodes.push_back(s.AppendChild(parent, {"n", text, 1, 1}, i % 3 ? "" : text + ".0"));
    }
    // Samples instead of reading all of them. 997 is not divisible by 3, so nodes with and without
    // an original are both hit.
    for (int i = 0; i < kNodes; i += 997) {
        const std::string text = std::to_string(i);
        ASSERT_EQ(s.Value(nodes[i]), text);
        ASSERT_EQ(s.OriginalNumber(nodes[i]), i % 3 ? "" : text + ".0");
    }
    // Free a run of slots around every boundary and fill them again.
    for (int i = 0; i < kNodes; ++i) {
        // Picks the remainders 0, 1, 2 and the last two before the next multiple: five slots
        // around each boundary.
        if (nodes[i] % kPage < 3 || nodes[i] % kPage > kPage - 3) {
            s.DeleteNode(nodes[i]);
            // The new node goes under the first group, away from where the old one was, so its
            // links may reach across pages. The group nodes are not in the list and so are not
            // deleted.
            nodes[i] = s.AppendChild(s.First(), {"again", "x", 2, 0});
            ASSERT_EQ(s.Data(nodes[i]), (TNodeData{"again", "x", 2, 0}));
        }
    }
    // Each leaf deleted was replaced by one append, so the total is still 1100000 + 1100.
    EXPECT_EQ(s.Count(), static_cast<std::uint32_t>(kNodes + kNodes / 1000));
    EXPECT_EQ(Inconsistency(s), "");
}

TEST(TNodeStore, AParentsOwnDataSurvivesItsChildrenComingAndGoing) {
    // What only a parent needs lives apart from its record, the value's handle with it.
    const std::vector<std::pair<const char*, std::function<void(TNodeStore&, TNodeId)>>> ways = {
        {"append", [](TNodeStore& s, TNodeId n) { s.AppendChild(n); }},
        {"append data",
         [](TNodeStore& s, TNodeId n) {
             // The child brings an original of its own, which must not be mistaken for its
             // parent's.
             s.AppendChild(n, {"c", "7", 1, 1}, "7.0");
         }},
        {"attach",
         [](TNodeStore& s, TNodeId n) {
             // The append makes n a parent, the detachment leaves it without children, and the
             // attachment makes it one again through a different call.
             const TNodeId c = s.AppendChild(n);
             s.DetachNode(c);
             s.AttachNode(c, {n, kNoNode});
         }},
    };
    for (const auto& [way, add] : ways) {
        SCOPED_TRACE(way);
        TNodeStore s;
        // A neighbour that stays a leaf, to show that turning n into a parent does not disturb
        // another record.
        const TNodeId leaf = s.AppendChild(kRoot, {"x", "1", 1, 1}, "1.00");
        const TNodeId n = s.AppendChild(kRoot, {"p", "12.5", 1, 1}, "12.50");
        const TNodeStore::TRecordState before = s.RecordState(n);
        // The first call turns the leaf into a parent, the second finds it one already. Data,
        // original and record state must read the same after both.
        add(s, n);
        add(s, n);
        EXPECT_EQ(s.Data(n), (TNodeData{"p", "12.5", 1, 1}));
        EXPECT_EQ(s.OriginalNumber(n), "12.50");
        EXPECT_EQ(s.RecordState(n), before);
        EXPECT_EQ(s.Data(leaf), (TNodeData{"x", "1", 1, 1}));
        EXPECT_EQ(Inconsistency(s), "");

        // Now the same edits on a node that is a parent: a new value drops the original, and a new
        // original can be set behind it.
        s.SetValue(n, "13");
        EXPECT_EQ(s.Value(n), "13");
        EXPECT_FALSE(s.HasOriginalNumber(n));
        s.SetOriginalNumber(n, "13.0");
        EXPECT_EQ(s.OriginalNumber(n), "13.0");
        // Brings back the value and its original in one step; the comparison with the saved state
        // further down confirms it.
        s.SetRecordState(n, before);
        EXPECT_EQ(s.Data(n), (TNodeData{"p", "12.5", 1, 1}));
        // Takes the children away one by one until n is a leaf again. The record state must still
        // be the one saved when it had no children at all.
        while (s.HasChildren(n)) {
            s.DeleteNode(s.FirstChild(n));
        }
        EXPECT_EQ(s.ChildCount(n), 0u);
        EXPECT_EQ(s.ChildAt(n, 0), kNoNode);
        EXPECT_EQ(s.RecordState(n), before);
        add(s, n);
        EXPECT_EQ(s.OriginalNumber(n), "12.50");
        EXPECT_EQ(s.ChildCount(n), 1u);
        EXPECT_EQ(Inconsistency(s), "");
    }
}

// A parent's value is the shared "null" a loaded container has, or one of its own kept apart:
// both read back through edits, undo, freed and reused slots, and stores that swap their nodes.
TEST(TNodeStore, ParentsValuesReadBackWhetherSharedOrTheirOwn) {
    TNodeStore s;
    // Adds a child straight away so that the node is a parent in every check. The child's own
    // value is "null" too, which must stay separate from what happens to its parent's.
    const auto parent = [](TNodeStore& store, const char* value) {
        const TNodeId p = store.AppendChild(kRoot, {"p", value, 6, 1});
        store.AppendChild(p, {"c", "null", 4, 1});
        return p;
    };
    const TNodeId shared = parent(s, "null");
    const TNodeId own = parent(s, "");
    // Saved while the value is the shared "null", to be restored after the node has had a text of
    // its own.
    const TNodeStore::TRecordState before = s.RecordState(shared);
    EXPECT_EQ(s.Value(shared), "null");
    EXPECT_EQ(s.Value(own), "");
    // The two parents change roles here: the one with the shared text gets its own, and the other
    // gets the shared one.
    s.SetValue(shared, "x");
    s.SetValue(own, "null");
    EXPECT_EQ(s.Value(shared), "x");
    EXPECT_EQ(s.Value(own), "null");
    EXPECT_EQ(s.Value(s.FirstChild(own)), "null");
    s.SetRecordState(shared, before);
    EXPECT_EQ(s.Value(shared), "null");
    EXPECT_EQ(s.RecordState(shared), before);
    // An original behind the shared "null" must leave the value readable as "null".
    s.SetOriginalNumber(own, "1e0");
    EXPECT_EQ(s.Value(own), "null");
    EXPECT_EQ(s.OriginalNumber(own), "1e0");

    s.SetValue(shared, "gone");
    s.DeleteNode(shared); // its slot and block serve the next parent
    const TNodeId again = parent(s, "null");
    EXPECT_EQ(s.Value(again), "null");
    s.SetValue(again, "kept");

    TNodeStore other;
    const TNodeId theirs = parent(other, "theirs");
    // Ids stay with their nodes: theirs is now looked up in s, and again and own in the other
    // store. The values that parents keep apart have to move along, or these lookups would read
    // the wrong store's data.
    s.Adopt(other);
    EXPECT_EQ(s.Value(theirs), "theirs");
    EXPECT_EQ(other.Value(again), "kept");
    EXPECT_EQ(other.Value(own), "null");
    EXPECT_EQ(Inconsistency(s), "");
    EXPECT_EQ(Inconsistency(other), "");
}

TEST(TNodeStore, ParentsFreedAndMadeAgainTakeNoMoreMemory) {
    // More parents than one page of what parents keep apart (2^19), then deleted and made
    // again round after round: what the deleted ones held is used again. The values are ones
    // the store keeps once, so no text is added either.
    TNodeStore s;
    constexpr int kParents = 600000;
    // Rounds alternate between "False" and "True", so a value left over from the round before
    // would be noticed.
    const auto value = [](int round) { return round % 2 ? "True" : "False"; };
    const auto fill = [&](int round) {
        for (int i = 0; i < kParents; ++i) {
            const TNodeId p = s.AppendChild(kRoot, {"p", value(round), 6, 1});
            s.AppendChild(p, {"c", "0", 2, 1});
        }
    };
    const auto refill = [&](int round) {
        while (s.First() != kNoNode) {
            // Deletes the last parent each time, together with its one child, until the root is
            // empty.
            s.DeleteNode(s.LastChild(kRoot));
        }
        fill(round);
    };
    fill(0);
    refill(1); // both values are kept from here on
    // Measured after two full rounds, when both texts and all room for nodes have been taken. From
    // here on the figure must not grow by a single byte.
    const std::size_t used = s.MemoryUsage();
    for (int round = 2; round <= 4; ++round) {
        SCOPED_TRACE(round);
        refill(round);
        // 600000 parents with one child each: 1200000 nodes.
        ASSERT_EQ(s.Count(), 2u * kParents);
        for (TNodeId p = s.First(); p != kNoNode; p = s.NextSibling(p)) {
            ASSERT_EQ(s.Value(p), value(round));
            ASSERT_EQ(s.Value(s.FirstChild(p)), "0");
        }
        EXPECT_EQ(s.MemoryUsage(), used);
    }
    EXPECT_EQ(Inconsistency(s), "");
}

// A store's pages may come from stores gone before, with any part of them in use already.
TEST(TNodeStore, RecordPagesOfEarlierStoresServeLaterOnes) {
    {
        // Two stores filled in turns with 4500 nodes each, so both hold a partly used page when
        // they go at the end of the block, before the next store is made.
        TNodeStore gone[2];
        for (int i = 0; i < 9000; ++i) {
            gone[i % 2].AppendChild(kRoot, {"old", "1", 1, 1});
        }
    }
    TNodeStore s;
    constexpr int kNodes = (1 << 20) + 1000; // the second page full, its last step too
    for (int i = 0; i < kNodes; ++i) {
        s.AppendChild(kRoot, {"n", std::to_string(i), 1, 1});
    }
    // The ids were not kept, so the nodes are found again by following the siblings; the i-th one
    // must hold the number i.
    TNodeId node = s.First();
    for (int i = 0; i < kNodes; ++i, node = s.NextSibling(node)) {
        ASSERT_EQ(s.Value(node), std::to_string(i));
    }
    EXPECT_EQ(Inconsistency(s), "");
}

// What a store of one page held may serve the next one; nothing of a large store's pages is
// kept once it is gone.
TEST(TNodeStore, OnlyTheRecordPageOfASmallStoreIsKept) {
    // Starts from nothing, so that spares left by earlier tests are not counted here.
    TPageMemory::GiveBackSpares();
    for (const int nodes : {1000, (1 << 20) + 1000}) {
        SCOPED_TRACE(nodes);
        {
            TNodeStore store;
            for (int i = 0; i < nodes; ++i) {
                store.AppendChild(kRoot, {"n", "0", 1, 1}); // no text but one name
            }
            // Called while the store is still alive: what is spare afterwards can come only from
            // its destruction at the end of this block.
            TPageMemory::GiveBackSpares();
        }
        // Beside the page, the first step of each text arena (names, and the shared "0").
        constexpr std::size_t kArenas = std::size_t{128} << 10;
        if (nodes < (1 << 20)) {
            EXPECT_GT(TPageMemory::SpareBytes(), kArenas);
        } else {
            EXPECT_LE(TPageMemory::SpareBytes(), kArenas);
        }
        // Gives up what this round left, so the next size and later tests start without it.
        TPageMemory::GiveBackSpares();
    }
}

TEST(TNodeStore, ClearEmptiesEverything) {
    TNodeStore s;
    Build(s, "a[a1 a2] b");
    s.SetSelected(Find(s, "a1"), true);
    s.SetFocus(Find(s, "b"), kColumnName);
    s.SetOriginalNumber(Find(s, "b"), "1.0");
    s.Clear();
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_EQ(s.First(), kNoNode);
    EXPECT_EQ(s.ChildCount(kRoot), 0u);
    EXPECT_EQ(s.SelectedCount(), 0u);
    EXPECT_EQ(s.FocusedNode(), kNoNode);
    EXPECT_EQ(s.CountOnView(), 0u);
    // The new nodes may take places used before, one of which had an original number, so the store
    // has to behave like a new one.
    Build(s, "x[y]");
    EXPECT_EQ(Shape(s), "x[y]");
    EXPECT_FALSE(s.HasOriginalNumber(Find(s, "y")));
    EXPECT_EQ(Inconsistency(s), "");
}

TEST(TNodeStore, ExpandAllAndCollapseAllTouchOnlyNodesWithChildren) {
    TNodeStore s;
    Build(s, "a[a1[a11] a2] b");
    s.ExpandAll();
    EXPECT_TRUE(s.Expanded(Find(s, "a")));
    EXPECT_TRUE(s.Expanded(Find(s, "a1")));
    // a2 has no children, so ExpandAll leaves its flag alone.
    EXPECT_FALSE(s.Expanded(Find(s, "a2")));
    EXPECT_EQ(s.CountOnView(), 5u);
    s.SetExpanded(Find(s, "b"), true); // a leaf may carry the flag; CollapseAll leaves it
    s.CollapseAll();
    EXPECT_FALSE(s.Expanded(Find(s, "a")));
    EXPECT_FALSE(s.Expanded(Find(s, "a1")));
    EXPECT_TRUE(s.Expanded(Find(s, "b")));
    // b carries the flag but has no children to show, so a and b are all there is on view.
    EXPECT_EQ(s.CountOnView(), 2u);
}

} // namespace
