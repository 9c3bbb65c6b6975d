/*
 * Checks that undoable tree changes can be undone and redone against a live node store. RandomStep
 * makes edits of several kinds and hands back a change for each, and the main test runs these
 * histories back and forth, comparing Fingerprint strings. The kinds differ in when they are
 * built: record and order changes before the edit with Finish after it, insert changes after the
 * node exists, while a delete change removes its nodes on construction. The other tests cover
 * detached nodes, very deep and wide trees, a store cleared under its changes, and observer
 * notifications.
 */
#include "tree/TDeleteChange.h"
#include "tree/TInsertChange.h"
#include "tree/TOrderChange.h"
#include "tree/TRecordChange.h"

#include "TNodeStoreTestSupport.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodeStore.h"
#include "tree/TNodeStoreObserver.h"
#include "tree/TTreeDisplay.h"
#include "tree/TTreeEditing.h"
#include "tree/TTypeConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using D = TTreeDisplay;
using TChanges = std::vector<std::unique_ptr<TTreeChange>>;

// Everything undo must bring back, node by node in tree order, beside the saved bytes.
std::string Fingerprint(const TNodeStore& s) {
    // Node ids, selection and focus are left out on purpose of the comparison: two stores with the
    // same content in the same order give the same string, whatever slots the nodes sit in.
    std::string out;
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        out += std::to_string(s.Level(n)) + '|' + std::string(s.Name(n)) + '|' +
               std::string(s.Value(n)) + '|' + std::to_string(s.NodeType(n)) +
               std::to_string(s.Shown(n)) + (s.IsVisible(n) ? 'v' : 'h') +
               (s.Expanded(n) ? 'e' : 'c') + '|' + std::string(s.OriginalNumber(n)) + '\n';
    }
    // The store's own count is added beside the walk, so a count that drifts from the nodes
    // reached by Next changes the string too.
    return out + "count " + std::to_string(s.Count());
}

// A document with every kind of node, some hidden, some expanded, a number with its original.
void Fill(TNodeStore& s) {
    const TNodeId a = s.AppendChild(TNodeStore::kRoot, {"a", "null", D::jsObject, 1});
    // The value holds 15 significant digits, and the last argument keeps the 20 digits it came
    // from. Undo has to bring back both, so Fingerprint prints both.
    s.AppendChild(a, {"id", "1.23456789012346E19", D::jsNumber, 1}, "12345678901234567890");
    const TNodeId list = s.AppendChild(a, {"list", "", D::jsList, 1});
    // The values run 9, 8, 7, 6, 5, 4, so an ascending sort by value has to reverse the whole
    // list.
    for (int i = 0; i < 6; ++i) {
        s.AppendChild(list, {"", std::to_string(9 - i), D::jsNumber, 1});
    }
    // The zero in the record and the visibility flag are separate states; Fingerprint prints them
    // separately, so losing either one shows.
    const TNodeId hidden = s.AppendChild(a, {"empty", "", D::jsString, 0});
    s.SetVisible(hidden, false);
    s.AppendChild(TNodeStore::kRoot, {"flag", "True", D::jsBoolean, 1});
    const TNodeId b = s.AppendChild(TNodeStore::kRoot, {"b", "null", D::jsObject, 1});
    // Names run backwards so that a sort by name moves whole subtrees. Each object repeats its
    // name in the value of its "v" child, which shows up a child that ends under the wrong parent.
    for (const char* name : {"z", "y", "x"}) {
        const TNodeId o = s.AppendChild(b, {name, "null", D::jsObject, 1});
        s.AppendChild(o, {"v", name, D::jsString, 1});
        s.AppendChild(o, {"n", "null", D::jsNull, 1});
    }
    s.SetExpanded(a, true);
    s.SetExpanded(list, true);
    s.SetExpanded(b, true);
}

std::vector<TNodeId> AllNodes(const TNodeStore& s) {
    std::vector<TNodeId> nodes;
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        nodes.push_back(n);
    }
    return nodes;
}

// One random step of the kinds the program offers, as the document makes them.
std::unique_ptr<TTreeChange> RandomStep(TNodeStore& s, std::mt19937& random) {
    const std::vector<TNodeId> nodes = AllNodes(s);
    // The empty check comes first because a remainder by a size of zero is undefined.
    const auto pick = [&]() { return nodes.empty() ? kNoNode : nodes[random() % nodes.size()]; };
    // Of seven outcomes, edits and deletions get two each, and conversion, adding and sorting one
    // each. On an empty tree the edit, conversion and deletion return null, while adding and
    // sorting still produce a change.
    switch (random() % 7) {
    case 0:
    case 1: { // an accepted edit
        const TNodeId node = pick();
        if (node == kNoNode) {
            return nullptr;
        }
        const int column = random() % 2 ? kColumnValue : kColumnName;
        // Built before the edit because the old state of the node is gone afterwards; Finish then
        // marks the point where the new state is complete.
        auto change = std::make_unique<TRecordChange>(s, std::vector<TNodeId>{node});
        TTreeEditing::vtJSONNewText(s, node, column, "\"t" + std::to_string(random() % 5) + "\"");
        change->Finish();
        return change;
    }
    case 2: { // Convert To on a node and its selected siblings
        const TNodeId node = pick();
        if (node == kNoNode) {
            return nullptr;
        }
        s.ClearSelection();
        // The picked node is always selected and its siblings with an even chance, so the
        // selection has one parent and is never empty.
        for (TNodeId c = s.FirstChild(s.Parent(node)); c != kNoNode; c = s.NextSibling(c)) {
            if (c == node || random() % 2) {
                s.SetSelected(c, true);
            }
        }
        // A copy, so the change and the loop below work on the same list even if the selection
        // moves meanwhile.
        const std::vector<TNodeId> selected = s.SelectedNodes();
        const int index = static_cast<int>(random() % TTypeConversion::kMenuCount);
        auto change = std::make_unique<TRecordChange>(s, selected);
        for (const TNodeId n : selected) {
            TTypeConversion::ConvertNodeDataType(s, n, index);
        }
        change->Finish();
        return change;
    }
    case 3: { // Add Parent or Add Child
        // Adding takes its place from the focused node, so one time in four the focus is cleared
        // to cover adding without one.
        s.SetFocusedNode(random() % 4 ? pick() : kNoNode);
        const TNodeId added = random() % 2 ? TTreeEditing::AddParent(s) : TTreeEditing::AddChild(s);
        return std::make_unique<TInsertChange>(s, added);
    }
    case 4:
    case 5: { // Delete Node: some siblings, or everything on view (nested)
        if (nodes.empty()) {
            return nullptr;
        }
        // Selecting everything on view can pick a node together with its own descendants, a case
        // the sibling selection below cannot give. SelectedRoots makes the list for the change out
        // of either.
        if (random() % 3 == 0) {
            s.SelectAllOnView();
        } else {
            s.ClearSelection();
            const TNodeId node = pick();
            for (TNodeId c = s.FirstChild(s.Parent(node)); c != kNoNode; c = s.NextSibling(c)) {
                if (c == node || random() % 3 == 0) {
                    s.SetSelected(c, true);
                }
            }
        }
        return std::make_unique<TDeleteChange>(s, TTreeEditing::SelectedRoots(s));
    }
    default: { // a header-click sort
        // Takes no node list, since a sort can reorder the children of any parent in the store.
        auto change = std::make_unique<TOrderChange>(s);
        const int direction = random() % 2 ? 1 : -1;
        const int column = static_cast<int>(random() % 2);
        s.SortTree([&](TNodeId x, TNodeId y) {
            return direction * TTreeDisplay::vtJSONCompareNodes(s, x, y, column);
        });
        change->Finish();
        return change;
    }
    }
}

TEST(TTreeChangeTest, UndoAllGivesTheOriginalAndRedoAllTheFinalDocument) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The generator, the store and the history start afresh for every seed, so a failing seed
        // named in the trace can be rerun alone.
        std::mt19937 random(seed);
        TNodeStore s;
        Fill(s);
        const std::string original = Fingerprint(s);
        const std::string originalBytes = TJSONSaver::ToText(s, true);

        TChanges history;
        // Holds one entry more than history: states[i] is the document before step i and states[i
        // + 1] the one after it. With three steps, undoing step 2 must give states[2], and redoing
        // it states[3].
        std::vector<std::string> states{original};
        const int steps = 1 + static_cast<int>(random() % 25);
        for (int i = 0; i < steps; ++i) {
            if (auto change = RandomStep(s, random)) {
                history.push_back(std::move(change));
                states.push_back(Fingerprint(s));
                // Checked after each step, so damage is reported at the step that did it and not
                // at some later undo.
                ASSERT_EQ(store_test::Inconsistency(s), "");
            }
        }
        const std::string final = Fingerprint(s);
        const std::string finalBytes = TJSONSaver::ToText(s, true);

        // The index is unsigned, so it is tested before it is lowered: the body sees size - 1 down
        // to 0, and an empty history is skipped.
        for (std::size_t i = history.size(); i-- > 0;) {
            history[i]->Undo();
            ASSERT_EQ(store_test::Inconsistency(s), "");
            ASSERT_EQ(Fingerprint(s), states[i]) << "undo of step " << i;
        }
        EXPECT_EQ(TJSONSaver::ToText(s, true), originalBytes);
        for (std::size_t i = 0; i < history.size(); ++i) {
            history[i]->Redo();
            ASSERT_EQ(Fingerprint(s), states[i + 1]) << "redo of step " << i;
        }
        EXPECT_EQ(Fingerprint(s), final);
        EXPECT_EQ(TJSONSaver::ToText(s, true), finalBytes);

        // A new branch after undoing half: the dropped steps free what they kept, and the
        // store stays whole when its slots are reused.
        const std::size_t keep = history.size() / 2;
        // Newest first, because a change expects the tree as it stood right after it. With five
        // steps keep is 2, and steps 4, 3 and 2 are undone.
        for (std::size_t i = history.size(); i-- > keep;) {
            history[i]->Undo();
        }
        // Destroys the dropped changes in their undone state, when their nodes may be back in the
        // tree; DetachedNodesAreNoNodesOfTheTree covers destruction in the done state.
        history.resize(keep);
        for (int i = 0; i < 5; ++i) {
            if (auto change = RandomStep(s, random)) {
                history.push_back(std::move(change));
            }
            ASSERT_EQ(store_test::Inconsistency(s), "");
        }
        // Runs back through the new branch and then the kept half, so the kept steps must still
        // work after the slots were reused.
        for (std::size_t i = history.size(); i-- > 0;) {
            history[i]->Undo();
        }
        EXPECT_EQ(Fingerprint(s), original);
        EXPECT_EQ(TJSONSaver::ToText(s, true), originalBytes);
    }
}

TEST(TTreeChangeTest, DetachedNodesAreNoNodesOfTheTree) {
    TNodeStore s;
    const std::vector<TNodeId> n = store_test::Build(s, "a[a1[a11] a2] b");
    // Build returns the ids in document order: a, a1, a11, a2, b.
    const TNodeId a = n[0], a1 = n[1], a11 = n[2], b = n[4];
    // Selection and focus are put inside the subtree about to go, so its removal has to clear
    // both.
    s.SetSelected(a1, true);
    s.SetFocus(a11, kColumnValue);
    {
        // Takes out a1 with its child a11, leaving 3 of 5 nodes. The ids stop being valid but
        // their slots stay reserved, which is what lets Undo restore the same ids.
        TDeleteChange change(s, {a1});
        EXPECT_FALSE(s.IsValid(a1));
        EXPECT_FALSE(s.IsValid(a11));
        EXPECT_TRUE(s.IsDetached(a11));
        EXPECT_EQ(s.Count(), 3u);
        EXPECT_EQ(s.SelectedCount(), 0u);
        EXPECT_EQ(s.FocusedNode(), kNoNode);
        EXPECT_THROW(s.SetName(a11, "x"), std::invalid_argument);
        EXPECT_THROW(s.AttachNode(a1, {b, kNoNode}), std::invalid_argument); // another parent
        change.Undo();
        EXPECT_EQ(store_test::Shape(s), "a[a1[a11] a2] b");
        EXPECT_TRUE(s.IsValid(a11));
        // Leaves the block in the done state, so the destructor has detached nodes to free.
        change.Redo();
    }
    // Dropped while done: the slots are free again, and the next node takes one of them.
    EXPECT_EQ(store_test::Shape(s), "a[a2] b");
    // Two slots were freed, and the test does not fix which of them is taken first.
    const TNodeId reused = s.AppendChild(a);
    EXPECT_TRUE(reused == a1 || reused == a11);
    EXPECT_EQ(store_test::Inconsistency(s), "");
}

// Hostile shapes: a chain as deep as the store allows and a parent with many children are taken
// out and put back without recursion and without walking the siblings once per node.
TEST(TTreeChangeTest, DeepAndWideSubtrees) {
    TNodeStore s;
    TNodeId deepest = TNodeStore::kRoot;
    for (int i = 0; i < 65000; ++i) {
        deepest = s.AppendChild(deepest, {"d", "1", D::jsObject, 1});
    }
    const TNodeId wide = s.AppendChild(TNodeStore::kRoot, {"w", "", D::jsList, 1});
    std::vector<TNodeId> children;
    for (int i = 0; i < 200000; ++i) {
        children.push_back(s.AppendChild(wide, {"", std::to_string(i), D::jsNumber, 1}));
    }
    const std::string before = TJSONSaver::ToText(s, true);
    {
        TDeleteChange chain(s, {s.First()});
        std::vector<TNodeId> everyOther;
        for (std::size_t i = 0; i < children.size(); i += 2) {
            everyOther.push_back(children[i]);
        }
        // Removes indices 0, 2, 4 up to 199998, which is 100000 nodes. No two of them are
        // neighbours, so Undo has as many separate gaps to fill. The list's own node and the
        // 100000 odd children remain.
        TDeleteChange elements(s, everyOther);
        EXPECT_EQ(s.Count(), 1u + 100000u);
        elements.Undo();
        chain.Undo();
        EXPECT_EQ(store_test::Inconsistency(s), "");
        EXPECT_EQ(TJSONSaver::ToText(s, true), before);
        // Redone in the order they were made, so that both changes are destroyed while done.
        chain.Redo();
        elements.Redo();
    }
    // Dropped while done: every kept slot is free again.
    EXPECT_EQ(s.Count(), 1u + 100000u);
    EXPECT_EQ(store_test::Inconsistency(s), "");
}

TEST(TTreeChangeTest, AClearedStoreIsLeftAlone) {
    TNodeStore s;
    const std::vector<TNodeId> n = store_test::Build(s, "a b c");
    // Held by pointer so that it can be destroyed before the final checks.
    auto removal = std::make_unique<TDeleteChange>(s, std::vector<TNodeId>{n[1]});
    auto edit = std::make_unique<TRecordChange>(s, std::vector<TNodeId>{n[0]});
    s.SetName(n[0], "renamed");
    edit->Finish();
    s.Clear();
    store_test::Build(s, "x y z");
    // Both changes still hold ids from before Clear, and the new nodes may use the same ids.
    // Acting on them would rename x to a or bring b back, and the shape check would show it.
    edit->Undo();
    removal->Undo();
    removal.reset(); // would free slots the new document uses
    EXPECT_EQ(store_test::Shape(s), "x y z");
    EXPECT_EQ(store_test::Inconsistency(s), "");
}

// The view follows a change through the store's notifications; a hidden node that comes back
// is told as a bracket, because the view's rows hold only visible nodes.
class TCounting : public TNodeStoreObserver {
public:
    void NodeInserted(TNodeId, std::uint32_t, TNodeId) override { ++Inserted; }
    void NodeRemoved(TNodeId, std::uint32_t) override { ++Removed; }
    // Counts a reset when its flags include a structural change, and ignores the others.
    void EndReset(unsigned changes) override { Resets += (changes & kStructure) ? 1 : 0; }
    int Inserted = 0;
    int Removed = 0;
    int Resets = 0;
};

TEST(TTreeChangeTest, ChangesAreToldToObservers) {
    TNodeStore s;
    const std::vector<TNodeId> n = store_test::Build(s, "a b c");
    s.SetVisible(n[2], false);
    TCounting counting;
    // Attached after the tree is built and c is hidden, so the counters see just the changes. Both
    // removals arrive as NodeRemoved; on undo, visible a is one insertion and hidden c one reset.
    s.AddObserver(&counting);
    TDeleteChange visible(s, {n[0]});
    TDeleteChange hidden(s, {n[2]});
    EXPECT_EQ(counting.Removed, 2);
    hidden.Undo();
    visible.Undo();
    EXPECT_EQ(counting.Inserted, 1);
    EXPECT_EQ(counting.Resets, 1);
    EXPECT_EQ(store_test::Shape(s), "a b c");
    // The observer is destroyed before the store, so it is taken off first and the store keeps no
    // pointer to a dead object.
    s.RemoveObserver(&counting);
}

} // namespace
