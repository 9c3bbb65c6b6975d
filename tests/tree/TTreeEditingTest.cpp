#include "tree/TTreeEditing.h"

#include "TNodeStoreTestSupport.h"
#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using D = TTreeDisplay;

struct TDequoteCase {
    const char* Typed;
    const char* Stored;
};

TEST(TTreeEditingTest, Dequote) {
    const TDequoteCase cases[] = {
        {"plain", "plain"},                   // no leading quote: as typed
        {"a\"b\"", "a\"b\""},                 // a quote later on does not count
        {"\"inner\"", "inner"},               // the quotes go
        {"\"say \"\"hi\"\"\"", "say \"hi\""}, // doubled quotes stand for one
        {"\"kept\" dropped", "kept"},         // after the closing quote: dropped
        {"\"\"", "\"\""},                     // empty inside: taken as typed
        {"\"\" tail", "\"\" tail"},           // the same with a tail
        {"\"open", "open"},                   // never closed: the rest
        {"\"", "\""},                         // a lone quote reads nothing: as typed
        {"\"\"\"", "\""},                     // a doubled quote, never closed
        {"", ""},
        {"\"ą ž\"", "ą ž"}, // bytes beyond ASCII pass unchanged
    };
    for (const TDequoteCase& c : cases) {
        EXPECT_EQ(TTreeEditing::Dequote(c.Typed), c.Stored) << "typed: " << c.Typed;
    }
}

struct TStoredCase {
    std::uint8_t Type;
    int Column;
    const char* Typed;
    const char* Stored;
};

TEST(TTreeEditingTest, WhatAnAcceptedTextStores) {
    const TStoredCase cases[] = {
        {D::jsString, kColumnName, "\"new\"", "new"},
        {D::jsNumber, kColumnName, " 3", " 3"}, // an element's index as typed
        {D::jsString, kColumnValue, "\"inner\"", "inner"},
        {D::jsString, kColumnValue, "no quotes", "no quotes"},
        {D::jsString, kColumnValue, "", ""},
        {D::jsString, kColumnValue, "\"\"", "\"\""},
        {D::jsNumber, kColumnValue, "\"12\"", "\"12\""}, // other types: exactly as typed
        {D::jsNumber, kColumnValue, "abc", "abc"},
        {D::jsBoolean, kColumnValue, "maybe", "maybe"},
        {D::jsNull, kColumnValue, "", ""},
    };
    for (const TStoredCase& c : cases) {
        EXPECT_EQ(TTreeEditing::StoredText(c.Type, c.Column, c.Typed), c.Stored)
            << "type " << int(c.Type) << " column " << c.Column << " typed: " << c.Typed;
    }
}

TEST(TTreeEditingTest, EditableCellsAndTheEditorsText) {
    TNodeStore s;
    const TNodeId obj = s.AppendChild(TNodeStore::kRoot, {"o", "null", D::jsObject, 1});
    const TNodeId str = s.AppendChild(obj, {"s", "text", D::jsString, 1});
    const TNodeId list = s.AppendChild(TNodeStore::kRoot, {"l", "", D::jsList, 1});
    const TNodeId element = s.AppendChild(list, {"", "7", D::jsNumber, 1});
    s.AppendChild(list, {"", "8", D::jsNumber, 1});

    EXPECT_TRUE(TTreeEditing::vtJSONEditing(s, obj, kColumnName));
    EXPECT_FALSE(TTreeEditing::vtJSONEditing(s, obj, kColumnValue));
    EXPECT_TRUE(TTreeEditing::vtJSONEditing(s, str, kColumnValue));
    EXPECT_FALSE(TTreeEditing::vtJSONEditing(s, str, kColumnNone));
    EXPECT_FALSE(TTreeEditing::vtJSONEditing(s, TNodeStore::kRoot, kColumnName));

    EXPECT_EQ(TTreeEditing::EditorText(s, str, kColumnName), "\"s\"");
    EXPECT_EQ(TTreeEditing::EditorText(s, str, kColumnValue), "\"text\"");
    EXPECT_EQ(TTreeEditing::EditorText(s, element, kColumnName), " 0");
    EXPECT_EQ(TTreeEditing::EditorText(s, element, kColumnValue), "7");
}

TEST(TTreeEditingTest, TheEditorsTextReadsBackAsTheText) {
    // Accepted as it opened (or after a change elsewhere in it), the editor's text stores the
    // name or string it showed, quotes inside included.
    const char* const texts[] = {"plain", "say \"hi\"", "\"", "\"\"", "a\"b", "\"x\" y", "end\""};
    for (const char* text : texts) {
        TNodeStore s;
        const TNodeId node = s.AppendChild(TNodeStore::kRoot, {text, text, D::jsString, 1});
        for (const int column : {kColumnName, kColumnValue}) {
            const std::string editor = TTreeEditing::EditorText(s, node, column);
            EXPECT_EQ(TTreeEditing::StoredText(D::jsString, column, editor), text)
                << "column " << column << " editor: " << editor;
        }
        // A change at the end of the quoted part keeps all that was before it.
        std::string edited = TTreeEditing::EditorText(s, node, kColumnValue);
        edited.insert(edited.size() - 1, "!");
        EXPECT_EQ(TTreeEditing::StoredText(D::jsString, kColumnValue, edited),
                  std::string(text) + "!");
    }
    // Texts that are stored as typed open as shown.
    TNodeStore s;
    const TNodeId number = s.AppendChild(TNodeStore::kRoot, {"", "\"1\"2\"", D::jsNumber, 1});
    EXPECT_EQ(TTreeEditing::EditorText(s, number, kColumnValue), "\"1\"2\"");
    EXPECT_EQ(TTreeEditing::EditorText(s, number, kColumnName), " 0");
}

TEST(TTreeEditingTest, AnEditChangesOnlyItsTextAndNeverTheType) {
    TNodeStore s;
    const TNodeId number =
        s.AppendChild(TNodeStore::kRoot, {"n", "1.2E19", D::jsNumber, 1}, "12345678901234567890");
    const TNodeId element = s.AppendChild(TNodeStore::kRoot, {"", "x", D::jsString, 0});

    // The same text again touches nothing: the number keeps its original digits.
    EXPECT_FALSE(TTreeEditing::vtJSONNewText(s, number, kColumnValue, "1.2E19"));
    EXPECT_EQ(s.OriginalNumber(number), "12345678901234567890");

    EXPECT_TRUE(TTreeEditing::vtJSONNewText(s, number, kColumnValue, "letters"));
    EXPECT_EQ(s.Data(number), (TNodeData{"n", "letters", D::jsNumber, 1}));
    EXPECT_FALSE(s.HasOriginalNumber(number));

    EXPECT_TRUE(TTreeEditing::vtJSONNewText(s, element, kColumnName, " 1x"));
    EXPECT_EQ(s.Data(element), (TNodeData{" 1x", "x", D::jsString, 0}));
    // A container's value cannot be edited.
    s.AppendChild(element);
    EXPECT_FALSE(TTreeEditing::vtJSONNewText(s, element, kColumnValue, "\"v\""));
    EXPECT_EQ(s.Value(element), "x");
}

TEST(TTreeEditingTest, NewNodes) {
    TNodeStore s;
    const std::vector<TNodeId> n = store_test::Build(s, "a[a1] b");
    // Nothing focused: both add a last top-level node.
    const TNodeId p0 = TTreeEditing::AddParent(s);
    EXPECT_EQ(s.Data(p0), (TNodeData{"", "", D::jsList, 1}));
    const TNodeId c0 = TTreeEditing::AddChild(s);
    EXPECT_EQ(s.Data(c0), (TNodeData{"", "", D::jsString, 1}));
    EXPECT_EQ(s.Parent(c0), TNodeStore::kRoot);

    s.SetFocus(n[0], kColumnName);
    const TNodeId p1 = TTreeEditing::AddParent(s);
    EXPECT_EQ(s.PrevSibling(p1), n[0]);
    const TNodeId c1 = TTreeEditing::AddChild(s);
    EXPECT_EQ(s.Parent(c1), n[0]);
    EXPECT_EQ(s.PrevSibling(c1), n[1]);
    EXPECT_EQ(store_test::Inconsistency(s), "");
}

TEST(TTreeEditingTest, SelectedRootsSkipNodesBelowASelectedOne) {
    TNodeStore s;
    const std::vector<TNodeId> n = store_test::Build(s, "a[a1[a11] a2] b c[c1]");
    const TNodeId a = n[0], a1 = n[1], a2 = n[3], b = n[4], c = n[5];
    for (const TNodeId node : n) {
        s.SetExpanded(node, true);
    }
    EXPECT_TRUE(TTreeEditing::SelectedRoots(s).empty());
    s.SetSelected(a1, true);
    s.SetSelected(a2, true);
    EXPECT_EQ(TTreeEditing::SelectedRoots(s), (std::vector<TNodeId>{a1, a2}));
    // Select all of the tree: only the top-level nodes are roots.
    s.SelectAllOnView();
    EXPECT_EQ(s.SelectedCount(), n.size());
    EXPECT_EQ(TTreeEditing::SelectedRoots(s), (std::vector<TNodeId>{a, b, c}));
}

} // namespace
