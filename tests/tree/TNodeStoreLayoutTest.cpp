// A loaded store keeps a container's children as one block of consecutive ids and turns linked
// on its first change of structure. Whatever state it is in, it must answer every question
// exactly as a store built node by node does after the same changes: these tests load
// documents, make the same random edits (with undo and redo) on both stores and compare every
// walk, count and text by the nodes' places in tree order.

#include "TNodeStoreTestSupport.h"
#include "tree/TDeleteChange.h"
#include "tree/TInsertChange.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodeCopy.h"
#include "tree/TNodeStore.h"
#include "tree/TOrderChange.h"
#include "tree/TRecordChange.h"
#include "tree/TStoreParser.h"
#include "tree/TTreeEditing.h"
#include "tree/TTypeConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr TNodeId kRoot = TNodeStore::kRoot;

// A random document: objects and arrays of mixed widths (a few wider than the store walks
// without a remembered child list), empty containers, repeated names, numbers whose text the
// value does not give back, escapes.
class TDocument {
public:
    explicit TDocument(std::mt19937& random) : FRandom(random) {}

    std::string Make() {
        FText = "{";
        Members(0, Width());
        FText += '}';
        return FText;
    }

private:
    std::size_t Width() {
        // Past a few hundred nodes the document only closes what is open.
        if (FNodes > 300) {
            return static_cast<std::size_t>(Pick(2));
        }
        const int kind = Pick(10);
        return kind == 0 ? 0 : kind == 1 ? 60 + Pick(20) : 1 + Pick(5);
    }
    int Pick(int n) { return static_cast<int>(FRandom() % static_cast<unsigned>(n)); }

    void Members(int depth, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            FText += i ? "," : "";
            static const char* const kNames[] = {"id", "name", "a", "b", "", "x\\ty", "zz"};
            FText += '"';
            FText += Pick(3) ? kNames[Pick(7)] : "k" + std::to_string(i);
            FText += "\":";
            Value(depth);
        }
    }
    void Elements(int depth, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            FText += i ? "," : "";
            Value(depth);
        }
    }
    void Value(int depth) {
        ++FNodes;
        const int kind = depth >= 5 ? 2 + Pick(7) : Pick(9);
        static const char* const kLeaves[] = {"null",
                                              "true",
                                              "false",
                                              "0",
                                              "1.50",
                                              "-2e3",
                                              "\"s\\n\\u00e9\"",
                                              "\"\"",
                                              "12345678901234567890"};
        switch (kind) {
        case 0:
            FText += '{';
            Members(depth + 1, Width());
            FText += '}';
            break;
        case 1:
            FText += '[';
            Elements(depth + 1, Width());
            FText += ']';
            break;
        default:
            FText += kLeaves[Pick(9)];
        }
    }

    std::mt19937& FRandom;
    std::string FText;
    std::size_t FNodes = 0;
};

// The nodes of `s` in tree order.
std::vector<TNodeId> Order(const TNodeStore& s) {
    std::vector<TNodeId> order;
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        order.push_back(n);
    }
    return order;
}

// A store built by AppendChild with the same nodes, texts and flags as `from`, in tree order.
void CopyByAppending(const TNodeStore& from, TNodeStore& to) {
    std::vector<TNodeId> parents{kRoot};
    for (TNodeId n = from.First(); n != kNoNode; n = from.Next(n)) {
        parents.resize(static_cast<std::size_t>(from.Level(n)) + 1);
        const TNodeId made = to.AppendChild(parents.back(), from.Data(n), from.OriginalNumber(n));
        parents.push_back(made);
    }
}

// The two stores of one run: `A` loaded and compact, `B` built by appending. Every question is
// asked of both with nodes mapped by their places in tree order.
class TPair {
public:
    TNodeStore A;
    TNodeStore B;

    // Maps refreshed after every change of structure.
    void Index() {
        FOrderA = Order(A);
        FOrderB = Order(B);
        FPlaceA.assign(FOrderA.empty() ? 1 : *std::max_element(FOrderA.begin(), FOrderA.end()) + 1,
                       0);
        for (std::size_t i = 0; i < FOrderA.size(); ++i) {
            FPlaceA[FOrderA[i]] = i + 1;
        }
    }
    std::size_t Size() const { return FOrderA.size(); }
    TNodeId NodeA(std::size_t i) const { return FOrderA[i]; }
    TNodeId NodeB(std::size_t i) const { return FOrderB[i]; }
    // The node of B at the place of A's `a` (kNoNode for kNoNode).
    TNodeId ToB(TNodeId a) const {
        if (a == kNoNode) {
            return kNoNode;
        }
        // Not in the tree: a value no node of B has.
        return a < FPlaceA.size() && FPlaceA[a] ? FOrderB[FPlaceA[a] - 1] : ~TNodeId{0};
    }

    // Compares everything; returns the first difference, or an empty text.
    std::string Difference() {
        if (std::string why = store_test::Inconsistency(A); !why.empty()) {
            return "compact store: " + why;
        }
        if (std::string why = store_test::Inconsistency(B); !why.empty()) {
            return "appended store: " + why;
        }
        Index();
        if (FOrderA.size() != FOrderB.size() || A.Count() != B.Count()) {
            return "node counts differ";
        }
        if (A.CountOnView() != B.CountOnView() || A.SelectedCount() != B.SelectedCount() ||
            ToB(A.FocusedNode()) != B.FocusedNode() ||
            ToB(A.SelectionParent()) != B.SelectionParent() ||
            ToB(A.FirstOnView()) != B.FirstOnView()) {
            return "view counts, selection or focus differ";
        }
        for (std::size_t i = 0; i < FOrderA.size(); ++i) {
            const TNodeId a = FOrderA[i];
            const TNodeId b = FOrderB[i];
            const auto at = [i] { return "place " + std::to_string(i) + ": "; };
            if (A.Data(a) != B.Data(b) || A.OriginalNumber(a) != B.OriginalNumber(b) ||
                A.IsVisible(a) != B.IsVisible(b) || A.Expanded(a) != B.Expanded(b) ||
                A.Selected(a) != B.Selected(b) || A.IsOnView(a) != B.IsOnView(b)) {
                return at() + "records or view state differ";
            }
            if (A.Level(a) != B.Level(b) || A.SiblingIndex(a) != B.SiblingIndex(b) ||
                A.ChildCount(a) != B.ChildCount(b) || A.HasChildren(a) != B.HasChildren(b)) {
                return at() + "level, index or child count differ";
            }
            const TNodeStore::TPlace place = A.PlaceOf(a);
            const TNodeStore::TPlace placeB = B.PlaceOf(b);
            if (ToB(A.Parent(a)) != B.Parent(b) || ToB(A.FirstChild(a)) != B.FirstChild(b) ||
                ToB(A.LastChild(a)) != B.LastChild(b) ||
                ToB(A.NextSibling(a)) != B.NextSibling(b) ||
                ToB(A.PrevSibling(a)) != B.PrevSibling(b) || ToB(place.Parent) != placeB.Parent ||
                ToB(place.After) != placeB.After) {
                return at() + "links differ";
            }
            if (ToB(A.Previous(a)) != B.Previous(b) ||
                ToB(A.NextSkipChildren(a)) != B.NextSkipChildren(b) ||
                ToB(A.Next(a, A.Parent(a))) != B.Next(b, B.Parent(b)) ||
                ToB(A.NextSkipChildren(a, A.Parent(a))) != B.NextSkipChildren(b, B.Parent(b))) {
                return at() + "tree order differs";
            }
            if (A.IsOnView(a) && ToB(A.NextOnView(a)) != B.NextOnView(b)) {
                return at() + "NextOnView differs";
            }
            const std::uint32_t index = A.SiblingIndex(a);
            const std::uint32_t count = A.ChildCount(a);
            if (A.ChildAt(A.Parent(a), index) != a || B.ChildAt(B.Parent(b), index) != b ||
                A.ChildAt(a, count) != kNoNode ||
                (count && ToB(A.ChildAt(a, count / 2)) != B.ChildAt(b, count / 2))) {
                return at() + "ChildAt differs";
            }
        }
        int levelA = -1;
        int levelB = -1;
        for (TNodeId a = kRoot, b = kRoot;;) {
            a = A.NextWithLevel(a, levelA);
            b = B.NextWithLevel(b, levelB);
            if (ToB(a) != b || levelA != levelB) {
                return "NextWithLevel differs";
            }
            if (a == kNoNode) {
                break;
            }
        }
        // The ANSI form too where it costs little.
        if (TJSONSaver::ToText(A, true) != TJSONSaver::ToText(B, true) ||
            (Size() < 100000 && TJSONSaver::ToText(A, false) != TJSONSaver::ToText(B, false))) {
            return "saved texts differ";
        }
        return {};
    }

private:
    std::vector<TNodeId> FOrderA;
    std::vector<TNodeId> FOrderB;
    std::vector<std::size_t> FPlaceA; // by id of A: its place in tree order + 1, 0 for none
};

// Loads `text` into `A` (through a store adopted, as the loader does, or straight) and copies
// it into `B`. A text that does not parse leaves what was built.
bool Load(TPair& pair, const std::string& text, bool adopt) {
    TJSONParseError error;
    bool parsed = false;
    if (adopt) {
        TNodeStore loaded;
        parsed = TStoreParser::Parse(text.data(), text.data() + text.size(), loaded, error);
        pair.A.Adopt(loaded);
    } else {
        parsed = TStoreParser::Parse(text.data(), text.data() + text.size(), pair.A, error);
    }
    CopyByAppending(pair.A, pair.B);
    pair.Index();
    return parsed;
}

// The history of one run: each change made on both stores, undone and redone together.
class THistory {
public:
    void Add(std::unique_ptr<TTreeChange> a, std::unique_ptr<TTreeChange> b) {
        FUndone.clear();
        FDone.emplace_back(std::move(a), std::move(b));
    }
    void Undo() {
        if (!FDone.empty()) {
            FDone.back().first->Undo();
            FDone.back().second->Undo();
            FUndone.push_back(std::move(FDone.back()));
            FDone.pop_back();
        }
    }
    void Redo() {
        if (!FUndone.empty()) {
            FUndone.back().first->Redo();
            FUndone.back().second->Redo();
            FDone.push_back(std::move(FUndone.back()));
            FUndone.pop_back();
        }
    }
    // Before a change made outside the history: the changes in it may refer to its nodes.
    void Forget() {
        while (!FUndone.empty()) {
            FUndone.pop_back();
        }
        while (!FDone.empty()) {
            FDone.pop_back();
        }
    }

private:
    using TChanges = std::pair<std::unique_ptr<TTreeChange>, std::unique_ptr<TTreeChange>>;
    std::vector<TChanges> FDone;
    std::vector<TChanges> FUndone;
};

int ByName(const TNodeStore& s, TNodeId a, TNodeId b) {
    return s.Name(a).compare(s.Name(b));
}

// One random edit made the same way on both stores; returns what it was.
std::string Edit(TPair& p, THistory& history, std::mt19937& random) {
    const auto pick = [&](std::size_t n) { return n ? random() % n : 0; };
    const std::size_t size = p.Size();
    const std::size_t at = pick(size);
    const TNodeId a = size ? p.NodeA(at) : kRoot;
    const TNodeId b = size ? p.NodeB(at) : kRoot;
    const std::string where = " at place " + std::to_string(at);
    switch (random() % 16) {
    case 0: {
        history.Forget();
        const TNodeData data{"new", "7", jsNumber, 1};
        p.A.AppendChild(a, data);
        p.B.AppendChild(b, data);
        return "AppendChild" + where;
    }
    case 1:
        if (size == 0) {
            return "nothing";
        }
        history.Forget();
        p.A.SetName(p.A.InsertAfter(a), "inserted");
        p.B.SetName(p.B.InsertAfter(b), "inserted");
        return "InsertAfter" + where;
    case 2:
        if (size == 0) {
            return "nothing";
        }
        history.Forget();
        p.A.DeleteNode(a);
        p.B.DeleteNode(b);
        return "DeleteNode" + where;
    case 3: {
        if (size == 0) {
            return "nothing";
        }
        // Delete the node with its later siblings (past the bulk size when it has many).
        const bool all = random() % 2;
        for (TNodeStore* s : {&p.A, &p.B}) {
            const TNodeId n = s == &p.A ? a : b;
            s->ClearSelection();
            s->SetSelected(n, true);
            if (all) {
                s->SelectAll(false);
            } else if (s->NextSibling(n)) {
                s->SetSelected(s->NextSibling(n), true);
            }
        }
        history.Add(std::make_unique<TDeleteChange>(p.A, TTreeEditing::SelectedRoots(p.A)),
                    std::make_unique<TDeleteChange>(p.B, TTreeEditing::SelectedRoots(p.B)));
        return std::string(all ? "delete all siblings" : "delete two") + where;
    }
    case 4: {
        const bool child = random() % 2;
        p.A.SetFocus(a, kColumnName);
        p.B.SetFocus(b, kColumnName);
        const TNodeId na = child ? TTreeEditing::AddChild(p.A) : TTreeEditing::AddParent(p.A);
        const TNodeId nb = child ? TTreeEditing::AddChild(p.B) : TTreeEditing::AddParent(p.B);
        history.Add(std::make_unique<TInsertChange>(p.A, na),
                    std::make_unique<TInsertChange>(p.B, nb));
        return std::string(child ? "Add Child" : "Add Parent") + where;
    }
    case 5: {
        auto ca = std::make_unique<TOrderChange>(p.A);
        auto cb = std::make_unique<TOrderChange>(p.B);
        p.A.SortTree([&](TNodeId x, TNodeId y) { return ByName(p.A, x, y); });
        p.B.SortTree([&](TNodeId x, TNodeId y) { return ByName(p.B, x, y); });
        ca->Finish();
        cb->Finish();
        history.Add(std::move(ca), std::move(cb));
        return "sort";
    }
    case 6: {
        if (size == 0) {
            return "nothing";
        }
        const int type = static_cast<int>(random() % TTypeConversion::kMenuCount);
        auto ca = std::make_unique<TRecordChange>(p.A, std::vector<TNodeId>{a});
        auto cb = std::make_unique<TRecordChange>(p.B, std::vector<TNodeId>{b});
        TTypeConversion::ConvertNodeDataType(p.A, a, type);
        TTypeConversion::ConvertNodeDataType(p.B, b, type);
        ca->Finish();
        cb->Finish();
        history.Add(std::move(ca), std::move(cb));
        return "convert to " + std::to_string(type) + where;
    }
    case 7: {
        if (size == 0) {
            return "nothing";
        }
        auto ca = std::make_unique<TRecordChange>(p.A, std::vector<TNodeId>{a});
        auto cb = std::make_unique<TRecordChange>(p.B, std::vector<TNodeId>{b});
        TTreeEditing::vtJSONNewText(p.A, a, kColumnValue, "\"edited\"");
        TTreeEditing::vtJSONNewText(p.B, b, kColumnValue, "\"edited\"");
        TTreeEditing::vtJSONNewText(p.A, a, kColumnName, "renamed");
        TTreeEditing::vtJSONNewText(p.B, b, kColumnName, "renamed");
        ca->Finish();
        cb->Finish();
        history.Add(std::move(ca), std::move(cb));
        return "edit texts" + where;
    }
    case 8:
        history.Undo();
        return "undo";
    case 9:
        history.Redo();
        return "redo";
    case 10:
        if (size) {
            p.A.SetExpanded(a, !p.A.Expanded(a));
            p.B.SetExpanded(b, !p.B.Expanded(b));
        }
        return "toggle expansion" + where;
    case 11:
        if (size) {
            p.A.SetVisible(a, !p.A.IsVisible(a));
            p.B.SetVisible(b, !p.B.IsVisible(b));
        }
        return "toggle visibility" + where;
    case 12:
        if (random() % 2) {
            p.A.ExpandAll();
            p.B.ExpandAll();
            return "ExpandAll";
        }
        p.A.CollapseAll();
        p.B.CollapseAll();
        return "CollapseAll";
    case 13: {
        if (size == 0) {
            return "nothing";
        }
        // Several changes in one bracket: indices are renumbered when first asked for.
        history.Forget();
        p.A.BeginUpdate();
        p.B.BeginUpdate();
        const TNodeId na = p.A.InsertAfter(a);
        const TNodeId nb = p.B.InsertAfter(b);
        const bool same = p.A.SiblingIndex(na) == p.B.SiblingIndex(nb);
        p.A.AppendChild(na);
        p.B.AppendChild(nb);
        p.A.DeleteNode(a);
        p.B.DeleteNode(b);
        p.A.EndUpdate();
        p.B.EndUpdate();
        return same ? "insert, append and delete in a bracket" + where
                    : "sibling index in a bracket differs" + where;
    }
    case 14:
        if (size) {
            p.A.SetSelected(a, true);
            p.B.SetSelected(b, true);
            p.A.SetFocus(a, kColumnValue);
            p.B.SetFocus(b, kColumnValue);
        }
        return "select and focus" + where;
    default:
        if (size && TNodeCopy::Text(p.A, a, TNodeCopy::TKind::JSON) !=
                        TNodeCopy::Text(p.B, b, TNodeCopy::TKind::JSON)) {
            return "copied JSON differs" + where;
        }
        if (size && TNodeCopy::Text(p.A, a, TNodeCopy::TKind::Path) !=
                        TNodeCopy::Text(p.B, b, TNodeCopy::TKind::Path)) {
            return "copied path differs" + where;
        }
        return "copy" + where;
    }
}

// Random documents, some cut short, each loaded and then edited at random: after every edit
// the loaded store answers as the appended one does.
TEST(TNodeStoreLayout, RandomEditsOfLoadedDocumentsMatchAppendedStores) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizer builds run the same kinds of edits on fewer documents.
    constexpr unsigned kSeeds = 100;
#else
    constexpr unsigned kSeeds = 300;
#endif
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        std::mt19937 random(seed);
        std::string text = TDocument(random).Make();
        if (seed % 4 == 0) {
            text.resize(random() % text.size()); // a build that stops early
        }
        TPair pair;
        Load(pair, text, seed % 2 == 0);
        THistory history;
        std::string steps = "seed " + std::to_string(seed) + ": load";
        std::string why = pair.Difference();
        for (int i = 0; i < 12 && why.empty(); ++i) {
            steps += ", " + Edit(pair, history, random);
            why = steps.find("differs") == std::string::npos ? pair.Difference() : "see steps";
            pair.Index();
        }
        ASSERT_EQ(why, "") << steps;
    }
}

// The hostile shapes: a top level of more children than a page of links holds, a chain as
// deep as the parser takes (10,000 containers with the top level), and one wide array of small
// containers below the top, more nodes than a page of records holds. The first edits reach
// the ends of each.
TEST(TNodeStoreLayout, LargeShapesEditLikeAppendedStores) {
#if defined(__SANITIZE_THREAD__)
    // Nothing here runs on another thread, and millions of checked steps take minutes there.
    GTEST_SKIP() << "single-threaded; run by the normal and the address-sanitizer builds";
#endif
    struct TCase {
        const char* Name;
        std::string Text;
    };
    std::string wide = "{";
    for (std::uint32_t i = 0; i < (1u << 19) + 3; ++i) {
        wide += (i ? ",\"" : "\"") + std::to_string(i % 1000) + "\":" + std::to_string(i % 7);
    }
    wide += '}';
    std::string deep = "{\"d\":";
    for (int i = 0; i < 9999; ++i) {
        deep += i % 2 ? "{\"o\":" : "[";
    }
    deep += "1";
    for (int i = 9998; i >= 0; --i) {
        deep += i % 2 ? "}" : "]";
    }
    deep += ",\"after\":[]}";
    std::string inner = "{\"head\":0,\"big\":[";
    for (std::uint32_t i = 0; i < (1u << 18) + (1u << 16); ++i) {
        // Elements with children wait for the array's end, past many chunks of the stack.
        static const char* const kElements[] = {"[0]", "[]", "{\"n\":{}}", "{\"n\":[1,2]}"};
        inner += i ? "," : "";
        inner += kElements[i % 4];
    }
    inner += "],\"tail\":{}}";
    for (const TCase& c :
         {TCase{"wide top level", wide}, TCase{"deep", deep}, TCase{"wide inside", inner}}) {
        SCOPED_TRACE(c.Name);
        TPair p;
        ASSERT_TRUE(Load(p, c.Text, true));
        const std::size_t last = p.Size() - 1;
        const std::size_t middle = p.Size() / 2;
        // Each edit at its place: the last node, one in the middle, and the first.
        p.A.InsertAfter(p.NodeA(last));
        p.B.InsertAfter(p.NodeB(last));
        p.A.AppendChild(p.NodeA(middle));
        p.B.AppendChild(p.NodeB(middle));
        ASSERT_EQ(p.Difference(), "");
        p.A.DeleteNode(p.NodeA(middle + 1));
        p.B.DeleteNode(p.NodeB(middle + 1));
        if (p.A.HasChildren(p.NodeA(0))) {
            p.A.DeleteNode(p.NodeA(1));
            p.B.DeleteNode(p.NodeB(1));
        } else {
            p.A.DeleteNode(p.NodeA(0));
            p.B.DeleteNode(p.NodeB(0));
        }
        p.A.ExpandAll();
        p.B.ExpandAll();
        ASSERT_EQ(p.Difference(), "");
    }
}

} // namespace
