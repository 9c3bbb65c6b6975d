/*
 * Checks that a store filled in one pass by a builder equals one filled by appending node by node,
 * and that it stays equal under later edits. A list of steps or a shape text is replayed on both
 * stores, and the results are compared by place in tree order, by shape and by the support
 * header's consistency check. The builder sits in an inner scope or a helper function wherever its
 * result is examined, because the store is inspected only once the builder is gone. Other tests
 * cover a build stopped halfway, progress calls, the stores a builder refuses, an edit that waits
 * for a reader, and very wide levels.
 */
#include "tree/TNodeStoreBuilder.h"

#include "TNodeStoreTestSupport.h"
#include "tree/TNodeStoreObserver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace store_test;

namespace {

constexpr TNodeId kRoot = TNodeStore::kRoot;

// One step of a build: a leaf, a container opened, or the innermost one closed.
struct TStep {
    // A close uses none of the other fields. Opens and closes must balance, since the replaying
    // loops pop a stack on each close.
    enum { kAdd, kOpen, kClose } What;
    std::string Name;
    std::string Value;
    std::uint8_t Type = jsString;
    std::string Original;
};

// A document with what the name and value sharing has to get right: records whose members
// change names and places, a wide parent of distinct names past the probe that stops sharing
// them, a wide parent of repeating names, a chain deeper than the rows of remembered names,
// whose names at depths that share a row differ, original numbers and the common values.
std::vector<TStep> Document() {
    std::vector<TStep> steps;
    auto add = [&](std::string name, std::string value, std::uint8_t type = jsString,
                   std::string original = {}) {
        steps.push_back(
            {TStep::kAdd, std::move(name), std::move(value), type, std::move(original)});
    };
    auto open = [&](std::string name, std::uint8_t type = jsObject) {
        steps.push_back({TStep::kOpen, std::move(name), "null", type, {}});
    };
    auto close = [&] { steps.push_back({TStep::kClose, {}, {}, 0, {}}); };
    add("source", "generated");
    open("records", jsList);
    for (int i = 0; i < 200; ++i) {
        open("");
        add("id", std::to_string(i), jsNumber);
        // Records 0, 7, 14 and so on have title where the others have name, in the same position.
        add(i % 7 ? "name" : "title", "r" + std::to_string(i % 3));
        add("flag", i % 2 ? "True" : "False", jsBoolean);
        add("none", "null", jsNull);
        add("score", "0.1", jsNumber, "0.10");
        // Every fifth record has an extra unnamed member, which pushes address one place further.
        if (i % 5 == 0) {
            add("", "0", jsNumber);
        }
        open("address");
        add("city", "Kaunas");
        // These are strings whose text looks like a boolean or a number; sharing the text must not
        // change their type.
        add("zip", i % 4 ? "false" : "0");
        close();
        close();
    }
    close();
    open("distinct");
    for (int i = 0; i < 6000; ++i) {
        add("field" + std::to_string(i), std::to_string(i), jsNumber);
    }
    close();
    open("repeating");
    for (int i = 0; i < 6000; ++i) {
        add("k" + std::to_string(i % 40), "v");
    }
    close();
    open("chain");
    for (int depth = 0; depth < 300; ++depth) {
        add("level", std::to_string(depth), jsNumber);
        // Depths that are multiples of 3 get a tag name and the others label: depth 0 gives tag0,
        // depth 128 gives label and depth 129 gives tag1.
        add(depth % 3 ? "label" : "tag" + std::to_string(depth % 128), "x");
        open("child");
    }
    // One close more than the loop above has opens: 300 for the child containers and one for chain
    // itself.
    for (int depth = 0; depth <= 300; ++depth) {
        close();
    }
    // A last leaf with empty name and value, added after everything is closed, so it must land at
    // the top level.
    add("", "");
    return steps;
}

// Node by node: links, level, record and the handles of its texts. Nodes are told by their
// place in tree order: a build gives ids in another order than appending does.
std::vector<std::string> Rows(const TNodeStore& s) {
    std::vector<std::string> rows;
    std::unordered_map<TNodeId, std::size_t> place{{kRoot, 0}};
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        // The record state exposes the handles of the stored texts. Comparing them demands that
        // both stores share names and values in the same way, not merely that the texts read
        // alike.
        const TNodeStore::TRecordState state = s.RecordState(n);
        // The size is taken before the insertion, so with the root at 0 the first node gets place
        // 1. Tree order visits a parent before its children, which is why looking up the parent's
        // place below cannot fail.
        place.emplace(n, place.size());
        rows.push_back(std::to_string(place.at(n)) + ' ' + std::to_string(place.at(s.Parent(n))) +
                       ' ' + std::to_string(s.Level(n)) + ' ' + std::to_string(s.SiblingIndex(n)) +
                       ' ' + std::to_string(s.NodeType(n)) + ' ' + std::string(s.Name(n)) + '|' +
                       std::string(s.Value(n)) + '|' + std::string(s.OriginalNumber(n)) + '|' +
                       std::to_string(state.Name) + ' ' + std::to_string(state.Value) + ' ' +
                       std::to_string(state.Flags) + ' ' + std::to_string(s.IsVisible(n)) +
                       std::to_string(s.Expanded(n)) + std::to_string(s.Shown(n)));
    }
    return rows;
}

// The same rows as the steps say, from the steps alone.
std::vector<std::string> Expected(const std::vector<TStep>& steps) {
    std::vector<std::string> rows;
    std::vector<std::string> open;
    for (const TStep& step : steps) {
        if (step.What == TStep::kClose) {
            open.pop_back();
            continue;
        }
        // The row is written before a container is pushed, so the stack size is the node's own
        // level. The id of the first record gives "2 id|0|": records is at level 0 and the record
        // at level 1.
        rows.push_back(std::to_string(open.size()) + ' ' + step.Name + '|' + step.Value + '|' +
                       step.Original);
        if (step.What == TStep::kOpen) {
            open.push_back(step.Name);
        }
    }
    return rows;
}

// Uses the same row format as Expected, leaving out the handles and view state that the steps
// alone cannot predict.
std::vector<std::string> Written(const TNodeStore& s) {
    std::vector<std::string> rows;
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        rows.push_back(std::to_string(s.Level(n)) + ' ' + std::string(s.Name(n)) + '|' +
                       std::string(s.Value(n)) + '|' + std::string(s.OriginalNumber(n)));
    }
    return rows;
}

TEST(TNodeStoreBuilder, BuildsWhatAppendingNodeByNodeBuilds) {
    const std::vector<TStep> steps = Document();
    TNodeStore appended;
    // The root stays at the bottom of the stack, so the back is always the container that receives
    // the next node.
    std::vector<TNodeId> parents{kRoot};
    for (const TStep& step : steps) {
        if (step.What == TStep::kClose) {
            parents.pop_back();
            continue;
        }
        const TNodeId node = appended.AppendChild(
            parents.back(), {step.Name, step.Value, step.Type, 1}, step.Original);
        if (step.What == TStep::kOpen) {
            parents.push_back(node);
        }
    }
    TNodeStore built;
    {
        TNodeStore::TBuilder builder(built);
        for (const TStep& step : steps) {
            if (step.What == TStep::kAdd) {
                builder.Add(step.Name, step.Value, step.Type, step.Original);
            } else if (step.What == TStep::kOpen) {
                builder.Open(step.Name, step.Value, step.Type);
            } else {
                builder.Close();
            }
        }
    }
    EXPECT_EQ(Inconsistency(built), "");
    // Checked against the steps as well as against the appended store, so a mistake common to both
    // ways of filling a store would still show.
    EXPECT_EQ(Written(built), Expected(steps));
    EXPECT_EQ(Rows(built), Rows(appended));
    EXPECT_EQ(built.Count(), appended.Count());
    // Only the top-level nodes are on view after a build; nothing below them counts.
    EXPECT_EQ(built.CountOnView(), appended.ChildCount(kRoot));
    EXPECT_GT(built.StructureChangeCount(), 0u);
}

TEST(TNodeStoreBuilder, ABuildStoppedHalfwayLeavesAWholeStore) {
    TNodeStore s;
    {
        TNodeStore::TBuilder builder(s);
        builder.Add("a", "1", jsNumber);
        builder.Open("b", "null", jsObject);
        builder.Add("b1", "2", jsNumber);
        builder.Open("b2", "null", jsList);
        builder.Add("", "3", jsNumber);
        // ChildCount is that of the innermost open container: one for b2 here, and after the close
        // two for b, namely b1 and b2.
        EXPECT_EQ(builder.ChildCount(), 1u);
        builder.Close();
        EXPECT_EQ(builder.ChildCount(), 2u);
        builder.Open("b3", "null", jsList);
        builder.Open("", "null", jsList);
        builder.Add("", "4", jsNumber);
        // Gone with three containers open, as when the parse fails.
    }
    EXPECT_EQ(Inconsistency(s), "");
    // Unnamed nodes show only as brackets or as nothing: b2[] holds the leaf 3, and b3[[]] holds
    // an unnamed list with the leaf 4. With a, b, b1, b2 and b3 that makes the eight nodes counted
    // below.
    EXPECT_EQ(Shape(s), "a b[b1 b2[] b3[[]]]");
    EXPECT_EQ(s.Count(), 8u);
    // A whole store for every use: editing it keeps it so.
    const TNodeId b3 = Find(s, "b3");
    s.AppendChild(b3, {"b31", "5", jsString, 1});
    s.DeleteNode(Find(s, "b2"));
    s.InsertAfter(Find(s, "a"));
    EXPECT_EQ(Inconsistency(s), "");
    // The unnamed list from the build and the b31 appended above.
    EXPECT_EQ(s.ChildCount(b3), 2u);
}

TEST(TNodeStoreBuilder, ThePaceIsToldEverySoManyNodesBeforeTheNextIsAdded) {
    struct TCount : TNodeStore::TBuilder::TPace {
        const int* Added = nullptr;
        std::vector<int> Told;
        // Reads the test's counter at the moment of the call, which tells how many nodes were
        // complete by then.
        void Reached() noexcept override { Told.push_back(*Added); }
    } count;
    int added = 0;
    count.Added = &added;
    TNodeStore s;
    {
        TNodeStore::TBuilder builder(s, &count, 100);
        // Containers count as nodes as leaves do, at any depth.
        for (; added < 1000; ++added) {
            // Each ten steps make one container and nine leaves, ten nodes in all: the open at 0,
            // leaves at 1 to 8, and a last leaf at 9 followed by the close.
            if (added % 10 == 0) {
                builder.Open("o", "null", jsObject);
            } else if (added % 10 == 9) {
                builder.Add("", "", jsString);
                builder.Close();
            } else {
                builder.Add("k", std::to_string(added), jsNumber);
            }
        }
    }
    // The counter goes up only after a node is added, so 100 means that the call came at the start
    // of adding the 101st. There is no call at 1000 because no node follows.
    EXPECT_EQ(count.Told, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900}));
    EXPECT_EQ(s.Count(), 1000u);
    EXPECT_EQ(Inconsistency(s), "");
}

TEST(TNodeStoreBuilder, OnlyAnEmptyStoreNobodyWatchesIsBuilt) {
    TNodeStore used;
    used.AppendChild();
    EXPECT_THROW(TNodeStore::TBuilder{used}, std::invalid_argument);
    used.Clear(); // empty again
    // This builder is destroyed at once, so it also covers a build that adds nothing.
    EXPECT_NO_THROW(TNodeStore::TBuilder{used});

    TNodeStore watched;
    TNodeStoreObserver observer;
    watched.AddObserver(&observer);
    // The store is empty here, so the observer alone causes the refusal.
    EXPECT_THROW(TNodeStore::TBuilder{watched}, std::invalid_argument);
    // The observer was declared after the store and is destroyed before it, so it has to be taken
    // off first.
    watched.RemoveObserver(&observer);

    TNodeStore bracketed;
    TNodeStore::TUpdateGuard guard(bracketed);
    // An open update bracket is enough for a refusal, even with an empty store and no observer.
    EXPECT_THROW(TNodeStore::TBuilder{bracketed}, std::invalid_argument);
}

// The notation of the store tests (TNodeStoreTestSupport.h) through a builder: a node with
// brackets after it is a container, the others leaves.
void BuildShape(TNodeStore& s, std::string_view shape) {
    TNodeStore::TBuilder builder(s);
    for (std::size_t i = 0; i < shape.size();) {
        // An opening bracket is skipped because the name before it has already led to Open. The
        // text b[b1 b2] becomes Open b, Add b1, Add b2, Close.
        if (shape[i] == ' ' || shape[i] == '[') {
            ++i;
        } else if (shape[i] == ']') {
            builder.Close();
            ++i;
        } else {
            // When no delimiter follows, the search gives npos and min turns it into the end of
            // the text. The current character is not a delimiter, so the name has at least one
            // character and the loop always moves on.
            const std::size_t end = std::min(shape.find_first_of(" []", i), shape.size());
            const std::string_view name = shape.substr(i, end - i);
            if (end < shape.size() && shape[end] == '[') {
                builder.Open(name, "null", jsObject);
            } else {
                builder.Add(name, "x", jsString);
            }
            i = end;
        }
    }
}

// Every child found by its index as by walking the siblings.
std::string ChildAtMismatch(TNodeStore& s) {
    // Starts at the root itself, so the top level is checked like any other list of children.
    for (TNodeId p = kRoot; p != kNoNode; p = s.Next(p)) {
        std::uint32_t i = 0;
        for (TNodeId c = s.FirstChild(p); c != kNoNode; c = s.NextSibling(c), ++i) {
            if (s.ChildAt(p, i) != c) {
                return "child " + std::to_string(i) + " of " + std::string(s.Name(p));
            }
        }
        // After the walk i equals the number of children, so this asks for the first index past
        // the end; for a leaf that is index 0.
        if (s.ChildAt(p, i) != kNoNode) {
            return "a child past the last of " + std::string(s.Name(p));
        }
    }
    return {};
}

// Names are unique so that Find can pick out one node. The shape mixes leaves, wide containers,
// the childless container c4 and a chain three levels below the top.
constexpr std::string_view kShape = "a b[b1 b2 b3[b31 b32]] c[c1 c2 c3 c4[]] d[d1[d11[d111]]] e";

TEST(TNodeStoreBuilder, EveryEditOfTheStructureWorksOnABuiltStore) {
    const struct {
        const char* What;
        std::function<void(TNodeStore&)> Edit;
    } edits[] = {
        {"append below a leaf",
         [](TNodeStore& s) { s.SetName(s.AppendChild(Find(s, "c2")), "n"); }},
        {"append at the top", [](TNodeStore& s) { s.SetName(s.AppendChild(kRoot), "n"); }},
        {"append below a container",
         [](TNodeStore& s) {
             s.AppendChild(Find(s, "b"), {"n", "1", jsNumber, 1});
         }},
        {"insert after a middle child", [](TNodeStore& s) { s.InsertAfter(Find(s, "c2")); }},
        {"delete a container", [](TNodeStore& s) { s.DeleteNode(Find(s, "b")); }},
        {"delete a last child", [](TNodeStore& s) { s.DeleteNode(Find(s, "d111")); }},
        {"detach and attach elsewhere",
         [](TNodeStore& s) {
             const TNodeId node = Find(s, "c1");
             s.DetachNode(node);
             // The place is a parent and the sibling to follow, so the children of c become c2,
             // c3, c1, c4.
             s.AttachNode(node, {Find(s, "c"), Find(s, "c3")});
         }},
        {"detach and release",
         [](TNodeStore& s) {
             const TNodeId node = Find(s, "b3");
             s.DetachNode(node);
             s.ReleaseNode(node);
         }},
        {"sort",
         [](TNodeStore& s) {
             // Negating the comparison sorts by descending name, which changes the order of the
             // ascending shape at every level with several children.
             s.SortTree([&s](TNodeId a, TNodeId b) { return -s.Name(a).compare(s.Name(b)); });
         }},
        {"put back another order",
         [](TNodeStore& s) {
             // The order is a flat list of groups: one entry left alone here, the number of
             // children, then the children. Each group is therefore 2 plus its count long, and
             // reversing only the children turns b1 b2 b3 into b3 b2 b1.
             std::vector<TNodeId> order = s.ChildOrder();
             for (std::size_t i = 0; i < order.size(); i += 2 + order[i + 1]) {
                 std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i + 2),
                              order.begin() + static_cast<std::ptrdiff_t>(i + 2 + order[i + 1]));
             }
             s.SetChildOrder(order);
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.What);
        TNodeStore appended;
        Build(appended, kShape);
        TNodeStore built;
        BuildShape(built, kShape);
        // These checks come before the edit, so a fault of the build is not blamed on the edit.
        ASSERT_EQ(Shape(built), Shape(appended));
        ASSERT_EQ(Inconsistency(built), "");
        ASSERT_EQ(ChildAtMismatch(built), "");
        // Taken before the edit, as the first change of structure makes the built store set up
        // links for its nodes and grow.
        const std::size_t compact = built.MemoryUsage();
        edit.Edit(appended);
        edit.Edit(built);
        EXPECT_EQ(Inconsistency(built), "");
        EXPECT_EQ(Shape(built), Shape(appended));
        EXPECT_EQ(ChildAtMismatch(built), "");
        EXPECT_GT(built.MemoryUsage(), compact) << "the links of every node";
        // And the next edit finds it linked.
        appended.DeleteNode(appended.First());
        // Runs on a store that is already linked, so it covers the path the first edit could not
        // take.
        built.DeleteNode(built.First());
        appended.InsertAfter(appended.First());
        built.InsertAfter(built.First());
        EXPECT_EQ(Inconsistency(built), "");
        EXPECT_EQ(Shape(built), Shape(appended));
    }
}

TEST(TNodeStoreBuilder, AnEditOfABuiltStoreWaitsForItsReaders) {
    TNodeStore s;
    BuildShape(s, kShape);
    // Reading begins on this thread, before the reader starts. Begun inside the reader, it could
    // come after the deletion and the test would prove nothing.
    s.Readers().Begin();
    std::string seen;
    std::thread reader([&] {
        seen = Shape(s);
        s.Readers().End();
    });
    // The deletion has to wait for the reader's End. If it did not, the shape seen by the reader
    // could lack b or be caught half changed.
    s.DeleteNode(Find(s, "b"));
    reader.join();
    // c4 was built as a container but prints without brackets because it has no children.
    EXPECT_EQ(seen, "a b[b1 b2 b3[b31 b32]] c[c1 c2 c3 c4] d[d1[d11[d111]]] e");
    EXPECT_EQ(Shape(s), "a c[c1 c2 c3 c4] d[d1[d11[d111]]] e");
    EXPECT_EQ(Inconsistency(s), "");
}

TEST(TNodeStoreBuilder, BlocksSpanPagesOfRecordsAndOfWaitingChildren) {
    // More top-level children than a page of records holds, written where they go or, behind
    // a container with children, kept waiting; more elements waiting than a chunk holds.
    constexpr std::uint32_t kTop = (1u << 20) + 1000;
    constexpr std::uint32_t kElements = 70000;
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested);
        TNodeStore s;
        {
            TNodeStore::TBuilder builder(s);
            if (nested) {
                builder.Open("list", "null", jsList);
                for (std::uint32_t i = 0; i < kElements; ++i) {
                    // Each element has a child of its own, so the nested run adds two nodes per
                    // element and one for the list: 140001 nodes.
                    builder.Open("", "null", jsObject);
                    builder.Add("k", std::to_string(i), jsNumber);
                    builder.Close();
                }
                builder.Close();
            }
            for (std::uint32_t i = 0; i < kTop; ++i) {
                builder.Add("", std::to_string(i), jsNumber);
            }
        }
        const std::uint32_t offset = nested ? 1 : 0;
        ASSERT_EQ(s.Count(), kTop + (nested ? 2 * kElements + 1 : 0));
        ASSERT_EQ(s.ChildCount(kRoot), kTop + offset);
        TNodeId n = s.First();
        if (nested) {
            ASSERT_EQ(s.ChildCount(n), kElements);
            std::uint32_t i = 0;
            // Three ways to the same element, by sibling link, by index and by parent, must agree.
            // ASSERT stops at the first mismatch instead of reporting thousands.
            for (TNodeId e = s.FirstChild(n); e != kNoNode; e = s.NextSibling(e), ++i) {
                ASSERT_EQ(s.ChildAt(n, i), e);
                ASSERT_EQ(s.SiblingIndex(e), i);
                ASSERT_EQ(s.Parent(e), n);
                // The child's value is its element's index, which shows that each block of
                // children was tied to the right parent.
                ASSERT_EQ(s.Value(s.FirstChild(e)), std::to_string(i));
                ASSERT_EQ(s.Parent(s.FirstChild(e)), e);
                ASSERT_EQ(s.Level(s.FirstChild(e)), 2);
            }
            ASSERT_EQ(i, kElements);
            n = s.NextSibling(n);
        }
        for (std::uint32_t i = 0; i < kTop; ++i, n = s.NextSibling(n)) {
            ASSERT_EQ(s.Value(n), std::to_string(i));
            // With the list in front, the top-level number i is at index i + 1.
            ASSERT_EQ(s.ChildAt(kRoot, i + offset), n);
            ASSERT_EQ(s.SiblingIndex(n), i + offset);
        }
        // The sibling walk must end exactly after kTop numbers, with nothing left behind them.
        ASSERT_EQ(n, kNoNode);
        EXPECT_EQ(Inconsistency(s), "");
        // Linked now: the links made for every id agree with the blocks.
        s.DeleteNode(s.ChildAt(kRoot, offset + kTop / 2));
        EXPECT_EQ(Inconsistency(s), "");
        // kTop / 2 is 524788. With that node deleted, its index must hold the next one, whose
        // value is 524789.
        EXPECT_EQ(s.Value(s.ChildAt(kRoot, offset + kTop / 2)), std::to_string(kTop / 2 + 1));
    }
}

} // namespace
