/*
 * Checks what a TNodeStore tells its observers and when. Small observers turn each callback into a
 * short line of text, the tests change a store, and the collected lines are compared with the
 * expected list. Outside an update bracket a change gives its own callbacks as it happens; inside
 * one the log shows "begin" at the opening and "end" with a sum of change bits at the outermost
 * close. The log is emptied between steps, so an expectation covers the changes since the step
 * before. Each observer holds a reference to its store and must be destroyed first.
 */
#include "tree/TNodeStore.h"
#include "tree/TNodeStoreObserver.h"

#include "TNodeStoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace store_test;

namespace {

// As a parent in the recorded events the root prints as 0, so "about-insert 0 1" means a new
// top-level node at index 1.
constexpr TNodeId kRoot = TNodeStore::kRoot;
using O = TNodeStoreObserver;

// Writes down every callback, and checks that the store already (or still) looks the way
// each callback promises when it arrives.
class TRecorder : public TNodeStoreObserver {
public:
    // The store gets a pointer to this object and the destructor takes it back, so a recorder has
    // to be declared after its store: locals are destroyed in reverse order.
    explicit TRecorder(TNodeStore& store) : FStore(store) { FStore.AddObserver(this); }
    ~TRecorder() override { FStore.RemoveObserver(this); }

    std::vector<std::string> Events;
    // State that contradicts a callback is collected here instead of failing inside the callback;
    // a test that cares compares this list with an empty one at its end.
    std::vector<std::string> Faults;

    // Moves the log out and leaves an empty one behind, so the next expectation sees later events
    // alone.
    std::vector<std::string> Take() { return std::exchange(Events, {}); }

    void NodeAboutToBeInserted(TNodeId parent, std::uint32_t index) override {
        // Kept for NodeInserted, which expects exactly one child more. This relies on the two
        // callbacks coming as a pair for the same parent, with no other insertion or removal
        // between them.
        FChildCount = FStore.ChildCount(parent);
        Add("about-insert", parent, index);
    }
    void NodeInserted(TNodeId parent, std::uint32_t index, TNodeId node) override {
        // By now the node must be reachable both ways: from the parent by index, and from the node
        // back to the same index.
        if (FStore.ChildAt(parent, index) != node || FStore.SiblingIndex(node) != index ||
            FStore.ChildCount(parent) != FChildCount + 1) {
            Faults.push_back("inserted node not in place");
        }
        Add("inserted", parent, index);
    }
    void NodeAboutToBeRemoved(TNodeId parent, std::uint32_t index, TNodeId node) override {
        if (!FStore.IsValid(node) || FStore.ChildAt(parent, index) != node) {
            Faults.push_back("removed node already gone");
        }
        FChildCount = FStore.ChildCount(parent);
        // NodeRemoved is given no id, so the node is remembered here to check afterwards that its
        // id has become invalid.
        FRemoved = node;
        Add("about-remove", parent, index, node);
    }
    void NodeRemoved(TNodeId parent, std::uint32_t index) override {
        // The count noted before the removal must be one higher than now: with 3 children before,
        // 2 + 1 equals 3.
        if (FStore.IsValid(FRemoved) || FStore.ChildCount(parent) + 1 != FChildCount) {
            Faults.push_back("removed node still there");
        }
        Add("removed", parent, index);
    }
    void DataChanged(TNodeId node) override { Add("data", node); }
    void VisibilityChanged(TNodeId node) override { Add("visibility", node); }
    void ExpansionChanged(TNodeId node) override { Add("expansion", node); }
    void SelectionChanged(TNodeId node) override { Add("selection", node); }
    void FocusChanged(TNodeId node, int column) override { Add("focus", node, column); }
    void BeginReset() override { Events.push_back("begin"); }
    void EndReset(unsigned changes) override { Add("end", changes); }

private:
    // The fold appends a blank and the decimal form of each argument in turn, so Add("focus", 7,
    // 0) stores "focus 7 0". Ids, indices, columns and the change bits all end up as plain
    // numbers.
    template <typename... A> void Add(const char* what, A... args) {
        std::string e = what;
        ((e += ' ' + std::to_string(args)), ...);
        Events.push_back(e);
    }

    TNodeStore& FStore;
    std::uint32_t FChildCount = 0;
    TNodeId FRemoved = kNoNode;
};

using Events = std::vector<std::string>;

TEST(TNodeStoreNotify, OutsideABracketEveryChangeIsToldAsItHappens) {
    TNodeStore s;
    TRecorder r(s);
    const TNodeId a = s.AppendChild();
    // A node appended together with its data is told as an insertion alone; no "data" event
    // follows.
    const TNodeId b = s.AppendChild(kRoot, {"b", "1", 1, 1});
    const TNodeId a1 = s.AppendChild(a);
    EXPECT_EQ(r.Take(), (Events{"about-insert 0 0", "inserted 0 0", "about-insert 0 1",
                                "inserted 0 1", "about-insert " + std::to_string(a) + " 0",
                                "inserted " + std::to_string(a) + " 0"}));
    // The new node takes index 1 and pushes b from 1 to 2. The shift of b gets no callback, so an
    // observer that keeps indices has to work it out from the insertion.
    const TNodeId between = s.InsertAfter(a);
    EXPECT_EQ(r.Take(), (Events{"about-insert 0 1", "inserted 0 1"}));
    EXPECT_EQ(s.SiblingIndex(b), 2u);

    const std::string sb = std::to_string(b), sa1 = std::to_string(a1);
    // Five setters, five equal events: the callback names the node but not the field. The
    // parentheses in Events(5, ...) choose the constructor that repeats one string.
    s.SetName(b, "x");
    s.SetValue(b, "2");
    s.SetNodeType(b, jsString);
    s.SetShown(b, 0);
    s.SetData(b, {});
    EXPECT_EQ(r.Take(), Events(5, "data " + sb));

    s.SetVisible(b, false);
    s.SetVisible(b, false); // no change, nothing told
    s.SetExpanded(a, true);
    s.SetExpanded(a, true);
    EXPECT_EQ(r.Take(), (Events{"visibility " + sb, "expansion " + std::to_string(a)}));

    // b and the node inserted before it share the root as parent, so the second selection adds to
    // the first and each event names its node. Selecting a1, a child of a, changes three nodes in
    // one call, which is told once with id 0. Repeating a selection or a focused column that is
    // already set tells nothing.
    s.SetSelected(b, true);
    s.SetSelected(between, true);
    s.SetSelected(a1, true); // clears the other two first: several changed at once
    s.SetSelected(a1, true);
    s.SetFocus(a1, kColumnName);
    s.SetFocusedColumn(kColumnName);
    EXPECT_EQ(r.Take(), (Events{"selection " + sb, "selection " + std::to_string(between),
                                "selection 0", "focus " + sa1 + " 0"}));

    // Selection and focus inside the deleted subtree are told after the removal.
    s.DeleteNode(a);
    // One removal is told for the top of the subtree; a1 below it gets none. a1 held both
    // selection and focus, hence the two events with node 0, while the focused column keeps its
    // value 0.
    EXPECT_EQ(r.Take(), (Events{"about-remove 0 0 " + std::to_string(a), "removed 0 0",
                                "selection 0", "focus 0 0"}));
    s.DeleteNode(b);
    // With a gone the remaining nodes moved up, so b is at index 1. It lost its selection when a1
    // was selected, and so no selection event follows.
    EXPECT_EQ(r.Take(), (Events{"about-remove 0 1 " + sb, "removed 0 1"}));
    EXPECT_EQ(r.Faults, Events{});
}

TEST(TNodeStoreNotify, ABracketTellsOneResetWithTheKindsOfChange) {
    TNodeStore s;
    Build(s, "a[a1 a2] b");
    TRecorder r(s);
    const std::uint64_t changes = s.ChangeCount();
    s.BeginUpdate();
    // The outermost BeginUpdate is told at once, before any change, so an observer can still read
    // the old state. The nested one below adds to the depth and tells nothing.
    EXPECT_EQ(r.Take(), Events{"begin"});
    s.BeginUpdate();
    const TNodeId c = s.AppendChild();
    s.SetValue(c, "v");
    s.SetSelected(c, true);
    s.EndUpdate();
    // The inner EndUpdate brings the depth from 2 to 1, which keeps the bracket open and the
    // changes untold.
    EXPECT_EQ(s.UpdateDepth(), 1);
    // Hiding a node that is deleted right after still leaves the visibility bit set: the bits
    // gather what was done, not what differs at the end.
    s.SetVisible(Find(s, "a"), false);
    s.DeleteNode(Find(s, "a"));
    EXPECT_EQ(r.Take(), Events{});
    s.EndUpdate();
    EXPECT_EQ(r.Take(), Events{"end " + std::to_string(O::kStructure | O::kData | O::kSelection |
                                                       O::kVisibility)});
    EXPECT_GT(s.ChangeCount(), changes);

    s.BeginUpdate();
    s.SetVisible(Find(s, "b"), true); // already visible: no change
    s.EndUpdate();
    s.EndUpdate(); // unbalanced: ignored
    // A bracket without a real change still ends with "end 0", so each "begin" has its partner.
    // The extra EndUpdate leaves the depth at 0 and produces no second "end".
    EXPECT_EQ(r.Take(), (Events{"begin", "end 0"}));
    EXPECT_EQ(s.UpdateDepth(), 0);

    // Deleting the selection inside a bracket counts as a selection change as well.
    s.SetFocus(c, kColumnValue);
    // Drops the focus event told outside the bracket. c is still selected from the first bracket,
    // so deleting it below touches selection and focus as well as structure.
    r.Take();
    {
        // The guard opens the bracket here and closes it at the end of its scope, which is where
        // the "end" comes from.
        TNodeStore::TUpdateGuard guard(s);
        s.DeleteNode(c);
    }
    EXPECT_EQ(r.Take(), (Events{"begin", "end " + std::to_string(O::kStructure | O::kSelection |
                                                                 O::kFocus)}));
    EXPECT_EQ(r.Faults, Events{});
}

TEST(TNodeStoreNotify, BulkOperationsBracketThemselves) {
    TNodeStore s;
    Build(s, "b[y x] a");
    TRecorder r(s);
    // The comparison gets two ids and reads the names back from the store while the sort is
    // running; its sign gives the order.
    s.SortTree([&](TNodeId l, TNodeId rr) { return s.Name(l).compare(s.Name(rr)); });
    s.ExpandAll();
    s.ExpandAll(); // nothing left to expand
    s.CollapseAll();
    s.Clear();
    // Four kinds of operation, five brackets, each with its own bits. Clear reports all six kinds
    // even though nothing was selected or focused in this tree, so an observer has to refresh
    // everything after it.
    EXPECT_EQ(r.Take(),
              (Events{"begin", "end " + std::to_string(O::kStructure), "begin",
                      "end " + std::to_string(O::kExpansion), "begin", "end 0", "begin",
                      "end " + std::to_string(O::kExpansion), "begin",
                      "end " + std::to_string(O::kStructure | O::kData | O::kVisibility |
                                              O::kExpansion | O::kSelection | O::kFocus)}));
    // Inside an outer bracket they wait for its end like any change.
    Build(s, "q[w]");
    r.Take();
    s.BeginUpdate();
    s.ExpandAll();
    // Calling all nodes equal leaves the order as it was, yet the sort still counts as a change of
    // structure in the sum below.
    s.SortTree([](TNodeId, TNodeId) { return 0; });
    EXPECT_EQ(r.Take(), Events{"begin"});
    s.EndUpdate();
    EXPECT_EQ(r.Take(), Events{"end " + std::to_string(O::kStructure | O::kExpansion)});
}

// A tree built elsewhere takes the place of the observed one in one reset, and the old nodes
// go over to the other store whole.
TEST(TNodeStoreNotify, AdoptingATreeIsOneResetAndHandsTheOldNodesOver) {
    TNodeStore s;
    Build(s, "a[b c] d");
    s.SetFocus(s.First(), kColumnValue);
    TNodeStore other;
    Build(other, "x[y[z]] w v");
    // Taken from the other store before the swap and used on s after it, to show that an id keeps
    // naming the same node.
    const TNodeId y = other.FirstChild(other.First());
    other.SetExpanded(other.First(), true);
    other.SetSelected(other.NextSibling(other.First()), true);
    other.ChildAt(kRoot, 1); // a remembered child list must not outlive the swap
    // Both counters are read before the swap, because whoever compares them later must notice that
    // the whole tree was replaced.
    const std::uint64_t clears = s.ClearCount();
    const std::uint64_t structure = s.StructureChangeCount();
    // Registered after the tree was built, so the log holds nothing but the adoption.
    TRecorder r(s);
    s.Adopt(other);
    EXPECT_EQ(r.Take(), (Events{"begin", "end " + std::to_string(O::kStructure | O::kData |
                                                                 O::kVisibility | O::kExpansion |
                                                                 O::kSelection | O::kFocus)}));
    EXPECT_EQ(Shape(s), "x[y[z]] w v");
    EXPECT_EQ(Shape(other), "a[b c] d");
    EXPECT_EQ(Inconsistency(s), "");
    EXPECT_EQ(Inconsistency(other), "");
    EXPECT_EQ(s.Name(y), "y") << "nodes keep their ids";
    EXPECT_TRUE(s.Expanded(s.First()));
    // Expansion and selection travel with the nodes: w, selected in the other store, is the
    // selection here now. The focus does not: s had one on its old first node and ends up with
    // none.
    EXPECT_EQ(s.SelectedNodes(), std::vector<TNodeId>{s.NextSibling(s.First())});
    EXPECT_EQ(s.FocusedNode(), kNoNode);
    EXPECT_EQ(s.FocusedColumn(), kColumnValue) << "the column stays, as after Clear";
    EXPECT_GT(s.ClearCount(), clears);
    EXPECT_GT(s.StructureChangeCount(), structure);
    EXPECT_EQ(s.ChildAt(kRoot, 2), s.NextSibling(s.NextSibling(s.First())));
    EXPECT_EQ(s.Count(), 5u);
    EXPECT_EQ(other.Count(), 4u);
    // Both go on as stores of their own.
    s.AppendChild(kRoot, TNodeData{"u", "1", jsNumber, 1});
    // Emptying the other store must leave s whole, including the node appended since the swap;
    // after the exchange they share no nodes.
    other.Clear();
    EXPECT_EQ(Shape(s), "x[y[z]] w v u");
    EXPECT_EQ(r.Faults, Events{});
}

TEST(TNodeStoreNotify, AGuardClosesTheBracketWhenAnExceptionPasses) {
    TNodeStore s;
    Build(s, "a b");
    TRecorder r(s);
    // The comparison throws on its first call, in the middle of the sort. The exception reaches
    // the caller, but the bracket is closed on the way, the links stay intact, and the change of
    // structure is reported although the sort never finished.
    EXPECT_THROW(s.SortTree([](TNodeId, TNodeId) -> int { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(s.UpdateDepth(), 0);
    EXPECT_EQ(Inconsistency(s), "");
    EXPECT_EQ(r.Take(), (Events{"begin", "end " + std::to_string(O::kStructure)}));
}

TEST(TNodeStoreNotify, CountersTellChangesApart) {
    TNodeStore s;
    const TNodeId a = s.AppendChild();
    // Read after the append, so its effect on both counters is already included.
    std::uint64_t all = s.ChangeCount(), structure = s.StructureChangeCount();
    s.SetValue(a, "v");
    s.SetSelected(a, true);
    EXPECT_GT(s.ChangeCount(), all);
    // A new value and a selection raise the general counter but not the structural one, which lets
    // a reader keep whatever depends on the tree's shape alone.
    EXPECT_EQ(s.StructureChangeCount(), structure);
    all = s.ChangeCount();
    s.SetSelected(a, true); // no change
    EXPECT_EQ(s.ChangeCount(), all);
    s.DeleteNode(a);
    EXPECT_GT(s.StructureChangeCount(), structure);
}

TEST(TNodeStoreNotify, ARemovedObserverHearsNothingMore) {
    TNodeStore s;
    TRecorder r(s);
    // One append gives two events, the announcement and the insertion; an observer registered
    // twice would record four.
    s.AddObserver(&r); // a second add does not double the calls
    s.AppendChild();
    EXPECT_EQ(r.Take().size(), 2u);
    // The recorder's destructor removes it once more later, so the store has to accept the removal
    // of an observer it no longer holds.
    s.RemoveObserver(&r);
    s.AppendChild();
    EXPECT_EQ(r.Take(), Events{});
}

} // namespace

namespace {

// Sees the record as it was before every change of data, as a reader on another thread must.
class TBeforeData : public TNodeStoreObserver {
public:
    explicit TBeforeData(TNodeStore& store) : FStore(store) { FStore.AddObserver(this); }
    ~TBeforeData() override { FStore.RemoveObserver(this); }
    // Reads name and value through the store during the callback. If the store wrote first and
    // told afterwards, the new texts would show up in the log.
    void DataAboutToChange(TNodeId node) override {
        Log += "before:" + std::string(FStore.Name(node)) + "=" + std::string(FStore.Value(node)) +
               " ";
    }
    void DataChanged(TNodeId) override { Log += "after "; }
    std::string Log;

private:
    TNodeStore& FStore;
};

} // namespace

TEST(TNodeStoreNotify, EveryChangeOfARecordIsToldBeforeItHappens) {
    TNodeStore s;
    const TNodeId n = s.AppendChild(kRoot, TNodeData{"a", "1", 1, 1});
    TBeforeData r(s);
    // Taken while the record is still a=1; a later case puts it back.
    const TNodeStore::TRecordState state = s.RecordState(n);
    // The cases run in order on one node, so each expected text shows what the case before left:
    // renaming a gives b, hence "before:b=1" for the value. Setting an original number announces
    // itself beforehand but has no "after", and the shown flag has the "after" alone.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* log;
    } cases[] = {
        {"name", [&] { s.SetName(n, "b"); }, "before:a=1 after "},
        {"value", [&] { s.SetValue(n, "2"); }, "before:b=1 after "},
        {"type", [&] { s.SetNodeType(n, 2); }, "before:b=2 after "},
        {"all fields",
         [&] {
             // Replacing the whole record is one change with one pair of callbacks, not one pair
             // for each field.
             s.SetData(n, TNodeData{"c", "3", 2, 1});
         },
         "before:b=2 after "},
        {"original number", [&] { s.SetOriginalNumber(n, "3.0"); }, "before:c=3 "},
        {"a kept state", [&] { s.SetRecordState(n, state); }, "before:c=3 after "},
        {"shown is no field a reader reads", [&] { s.SetShown(n, 0); }, "after "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.Log.clear();
        c.change();
        EXPECT_EQ(r.Log, c.log);
    }
    // Inside a bracket the opening of the bracket said it already.
    r.Log.clear();
    {
        TNodeStore::TUpdateGuard update(s);
        s.SetName(n, "d");
    }
    // This observer does not listen to the bracket itself, so an empty log means that neither the
    // "before" nor the "after" of a single record is told inside one.
    EXPECT_EQ(r.Log, "");
}
