/*
 * Checks the search of a node tree, both as a direct call that returns the matches and as a run
 * that reports through callbacks. Candidates lists the nodes to look at in tree order, and a run
 * takes that list, a matcher and a start index into the list. It reports one first match, then the
 * end, after which the ordered matches can be read. The callbacks write into a shared event record
 * guarded by a mutex, and that record has to outlive the run.
 */
#include "find/TTreeFind.h"

#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using D = TTreeDisplay;

TNodeId Add(TNodeStore& s, TNodeId parent, std::string_view name, std::string_view value,
            std::uint8_t type) {
    // Nodes count as visible straight after this call; the tests hide some afterwards.
    return s.AppendChild(parent, TNodeData{name, value, type, 1});
}

TFindOptions Sought(std::string text) {
    TFindOptions o;
    o.Text = std::move(text);
    return o;
}

// {"shop":{"name":"Pen shop","items":[{"title":"red pen"},{"title":"null"}],"empty":{}},
//  "pens":3,"hidden":"a pen"}
struct TShop {
    TNodeStore Store;
    TNodeId Shop, Name, Items, First, FirstTitle, Second, SecondTitle, Empty, Pens, Hidden;
    TShop() {
        // Containers store the text "null", the same text SecondTitle has as its real string
        // value. A search for "null" therefore shows whether container values are wrongly
        // compared.
        Shop = Add(Store, TNodeStore::kRoot, "shop", "null", D::jsObject);
        Name = Add(Store, Shop, "name", "Pen shop", D::jsString);
        Items = Add(Store, Shop, "items", "null", D::jsList);
        First = Add(Store, Items, "", "null", D::jsObject);
        FirstTitle = Add(Store, First, "title", "red pen", D::jsString);
        Second = Add(Store, Items, "", "null", D::jsObject);
        SecondTitle = Add(Store, Second, "title", "null", D::jsString);
        Empty = Add(Store, Shop, "empty", "null", D::jsObject);
        Pens = Add(Store, TNodeStore::kRoot, "pens", "3", D::jsNumber);
        Hidden = Add(Store, TNodeStore::kRoot, "hidden", "a pen", D::jsString);
    }
};

TEST(TTreeFindTest, NamesAndLeafValuesMatch) {
    TShop t;
    const struct {
        const char* what;
        const char* sought;
        std::vector<TNodeId> found;
    } cases[] = {
        {"names and values, in tree order", "pen", {t.Name, t.FirstTitle, t.Pens, t.Hidden}},
        {"a container's stored value text is no value", "null", {t.SecondTitle}},
        {"a number's value text", "3", {t.Pens}},
        {"an element has no name to match", "title", {t.FirstTitle, t.SecondTitle}},
        {"an empty object matched by its name", "empty", {t.Empty}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TFindMatcher matcher(Sought(c.sought));
        // Comparing whole vectors checks order and repeats as well. For "pen", Name is found by
        // its value "Pen shop" despite the capital letter, and Pens by its name, since its value
        // is "3".
        EXPECT_EQ(TTreeFind::FindAll(t.Store, matcher, true), c.found);
    }
}

TEST(TTreeFindTest, HiddenNodesOnlyWhenAsked) {
    TShop t;
    t.Store.SetVisible(t.Hidden, false);
    // Only Items gets the flag, yet FirstTitle drops out of the results below: a hidden ancestor
    // takes its whole subtree with it.
    t.Store.SetVisible(t.Items, false);
    t.Store.SetExpanded(t.Shop, false); // collapsed is not hidden
    const TFindMatcher matcher(Sought("pen"));
    EXPECT_EQ(TTreeFind::FindAll(t.Store, matcher, false), (std::vector<TNodeId>{t.Name, t.Pens}));
    EXPECT_EQ(TTreeFind::FindAll(t.Store, matcher, true),
              (std::vector<TNodeId>{t.Name, t.FirstTitle, t.Pens, t.Hidden}));
    // Containers such as Shop and Empty are candidates too, because their names can match.
    EXPECT_EQ(TTreeFind::Candidates(t.Store, false),
              (std::vector<TNodeId>{t.Shop, t.Name, t.Empty, t.Pens}));
}

// A big flat document: every 1000th value holds the sought text.
struct TBig {
    TNodeStore Store;
    std::vector<TNodeId> Nodes;
    explicit TBig(int count) {
        const TNodeId list = Add(Store, TNodeStore::kRoot, "list", "null", D::jsList);
        // The list takes index 0, so value i sits at Nodes[i + 1]. The first needle, i = 999, is
        // therefore Nodes[1000], and a count of 200000 gives 200 needles.
        Nodes.push_back(list);
        for (int i = 0; i < count; ++i) {
            Nodes.push_back(Add(Store, list, "",
                                i % 1000 == 999 ? "needle" : "hay " + std::to_string(i),
                                D::jsString));
        }
    }
};

struct TEvents {
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<TNodeId> Firsts;
    int Done = 0;
    TFindRun::TCallbacks Callbacks() {
        // Both lambdas capture this, so the record must be declared before the run that uses it
        // and so be destroyed after it.
        return {[this](TNodeId n) {
                    std::lock_guard l(Lock);
                    Firsts.push_back(n);
                    Changed.notify_all();
                },
                [this] {
                    std::lock_guard l(Lock);
                    ++Done;
                    Changed.notify_all();
                }};
    }
    void WaitDone() {
        std::unique_lock l(Lock);
        // The predicate covers an end that came before the wait began, as well as spurious
        // wake-ups. There is no timeout, so a run that never reports its end blocks the test.
        Changed.wait(l, [&] { return Done > 0; });
    }
};

TEST(TTreeFindTest, RunReportsFirstMatchFromTheStartThenAllInTreeOrder) {
    TBig big(200000);
    auto candidates =
        std::make_shared<const std::vector<TNodeId>>(TTreeFind::Candidates(big.Store, false));
    auto matcher = std::make_shared<const TFindMatcher>(Sought("needle"));
    // There are 200001 candidates, the list and its values, so the last index is 200000. Start
    // 150000 lies on a match, 199990 just before the last one, and 200001 one past the end, which
    // must wrap to 1000.
    for (const std::size_t start : {0, 150000, 199990, 200001}) {
        SCOPED_TRACE(start);
        TEvents events;
        TFindRun run(big.Store, candidates, matcher, start, events.Callbacks(), 4);
        events.WaitDone();
        run.Wait();
        ASSERT_TRUE(run.Done());
        ASSERT_EQ(run.Matches().size(), 200u);
        for (std::size_t i = 1; i < run.Matches().size(); ++i) {
            // All matches are children of one list, so sibling order equals tree order. The strict
            // comparison also rules out a node reported twice.
            ASSERT_LT(big.Store.SiblingIndex(run.Matches()[i - 1]),
                      big.Store.SiblingIndex(run.Matches()[i]));
        }
        // Candidate k is Nodes[k]; matches sit at k = 1000, 2000, ..., 200000. The first one
        // reported is the first at or after the start, wrapping round past the last.
        const std::size_t first = start == 0        ? 1000
                                  : start == 150000 ? 150000
                                  : start == 199990 ? 200000
                                                    : 1000;
        ASSERT_EQ(events.Firsts.size(), 1u);
        EXPECT_EQ(events.Firsts[0], big.Nodes[first]);
        // FirstIndex places the first reported node within the ordered matches. With start 150000
        // that is the 150th match, index 149.
        EXPECT_EQ(run.Matches()[run.FirstIndex()], events.Firsts[0]);
        EXPECT_EQ(events.Done, 1);
    }
}

TEST(TTreeFindTest, NothingToFindEndsAtOnce) {
    TBig big(100);
    auto candidates =
        std::make_shared<const std::vector<TNodeId>>(TTreeFind::Candidates(big.Store, true));
    // The empty text can match nothing, while "absent" is a usable text that no node holds. Both
    // must still report the end, or WaitDone would not return.
    for (const char* sought : {"", "absent"}) {
        SCOPED_TRACE(sought);
        TEvents events;
        TFindRun run(big.Store, candidates, std::make_shared<const TFindMatcher>(Sought(sought)), 0,
                     events.Callbacks());
        events.WaitDone();
        EXPECT_TRUE(events.Firsts.empty());
        run.Wait();
        EXPECT_TRUE(run.Matches().empty());
        // The index is 0 even with no matches, so check that Matches is not empty before using it
        // as a subscript.
        EXPECT_EQ(run.FirstIndex(), 0u);
    }
}

TEST(TTreeFindTest, CancelStopsWithoutReportingTheEnd) {
    TBig big(300000);
    auto candidates =
        std::make_shared<const std::vector<TNodeId>>(TTreeFind::Candidates(big.Store, true));
    TEvents events;
    // A pattern that costs something per value, so the run is still going when cancelled.
    auto matcher = std::make_shared<const TFindMatcher>([] {
        TFindOptions o = Sought("(h|a|y|\\s|\\d)+needle");
        o.Regex = true;
        return o;
    }());
    {
        TFindRun run(big.Store, candidates, matcher, 0, events.Callbacks(), 2);
        run.Cancel();
        // A cancelled run does not count as done, even once Cancel has returned.
        EXPECT_FALSE(run.Done());
    }
    // The inner block has destroyed the run by now, so the count is read after its lifetime and
    // covers an end reported during destruction too.
    EXPECT_EQ(events.Done, 0);
}

} // namespace
