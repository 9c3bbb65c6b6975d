/*
 * Checks how a tree node is turned into what the user sees: cell texts, icons, colours, name
 * markup and shortened texts, along with type-ahead matching and sort order. Most tests build a
 * loose TDisplayNode with Node and run a table of cases through the static functions of
 * TTreeDisplay. The tests on TTreeDisplayStoreTest start from a real TNodeStore instead and go
 * through Read or the compare function, so that level, sibling index and child count come from the
 * tree.
 */
#include "tree/TTreeDisplay.h"

#include "tree/TNodeStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using D = TTreeDisplay;

// The last three parameters are all integers and convert silently into each other, so mind their
// order: child count, level, sibling index. Node("city", "Vilnius", D::jsString, 0, 2, 4) is a
// childless node on level 2, the fifth among its siblings, as the index starts at zero.
TDisplayNode Node(std::string_view name, std::string_view value, std::uint8_t type,
                  std::uint32_t children, int level, std::uint32_t index) {
    TDisplayNode n;
    n.Name = name;
    n.Value = value;
    n.NodeType = type;
    n.ChildCount = children;
    n.Level = level;
    n.SiblingIndex = index;
    return n;
}

struct TextCase {
    const char* what;
    TDisplayNode node;
    const char* name;
    const char* value;
};

TEST(TTreeDisplayTest, CellTexts) {
    // Names are shown in quotes, and a node without one shows a space and its sibling index. Two
    // array cases break that pattern: an empty array shows the index even when it has a name, and
    // a non-empty one without a name shows a bare pair of quotes. In the value column strings are
    // quoted unless empty, and having children blanks the cell.
    const TextCase cases[] = {
        {"named string", Node("city", "Vilnius", D::jsString, 0, 2, 4), "\"city\"", "\"Vilnius\""},
        {"empty string value", Node("s", "", D::jsString, 0, 0, 0), "\"s\"", ""},
        {"number as stored", Node("n", "1.5E-7", D::jsNumber, 0, 0, 1), "\"n\"", "1.5E-7"},
        {"boolean as stored", Node("b", "True", D::jsBoolean, 0, 0, 2), "\"b\"", "True"},
        {"array element by index", Node("", "3", D::jsNumber, 0, 1, 2), " 2", "3"},
        {"empty array member shows its index, not its name",
         Node("tags", "null", D::jsList, 0, 0, 7), " 7", "null"},
        {"non-empty array as element: a pair of quotes", Node("", "null", D::jsList, 2, 1, 0),
         "\"\"", ""},
        {"non-empty array member", Node("items", "null", D::jsList, 3, 0, 1), "\"items\"", ""},
        {"object as element by index", Node("", "null", D::jsObject, 1, 1, 5), " 5", ""},
        {"empty object keeps its stored value", Node("o", "null", D::jsObject, 0, 0, 0), "\"o\"",
         "null"},
        {"value of a node with children is empty whatever is stored",
         Node("x", "abc", D::jsString, 1, 0, 0), "\"x\"", ""},
        {"added node without name", Node("", "", D::jsList, 0, 0, 12), " 12", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(D::vtJSONGetText(c.node, kColumnName), c.name);
        EXPECT_EQ(D::vtJSONGetText(c.node, kColumnValue), c.value);
    }
}

TEST(TTreeDisplayTest, IconsByTypeInNameColumnOnly) {
    // The four scalar types have icons. Containers, the base type and a number that is no known
    // type, here 200, give -1 for no icon.
    const std::pair<std::uint8_t, int> table[] = {
        {D::jsNumber, 71}, {D::jsString, 70}, {D::jsBoolean, 68}, {D::jsNull, 69},
        {D::jsList, -1},   {D::jsObject, -1}, {D::jsBase, -1},    {200, -1},
    };
    for (const auto& [type, image] : table) {
        // Cast to int because an eight-bit type would be printed as a character in the trace.
        SCOPED_TRACE(int(type));
        EXPECT_EQ(D::GetImageIndexByNodeType(type), image);
        const TDisplayNode n = Node("a", "1", type, 0, 0, 0);
        EXPECT_EQ(D::vtJSONGetImageIndex(n, kColumnName), image);
        // With no column given the node is treated as in the name column, while the value column
        // never has an icon.
        EXPECT_EQ(D::vtJSONGetImageIndex(n, kColumnNone), image);
        EXPECT_EQ(D::vtJSONGetImageIndex(n, kColumnValue), -1);
    }
}

TEST(TTreeDisplayTest, LevelColoursFirstMatchingRuleDecides) {
    const TColor mint = RGBColor(221, 255, 238), blue = RGBColor(198, 226, 255),
                 grey = RGBColor(232, 232, 232), rose = RGBColor(228, 203, 203),
                 yellow = RGBColor(255, 255, 185);
    // The table follows divisibility, tested in this order: by 5 mint, by 4 blue, by 3 grey, by 2
    // rose, otherwise yellow. Level 12 divides by 4 and 3 and is blue, level 6 divides by 3 and 2
    // and is grey, level 14 is rose and 13 yellow. Level 0 divides by everything, so it takes the
    // first rule.
    const TColor expected[] = {mint, yellow, rose, grey,   blue, mint,   grey, yellow,
                               blue, grey,   mint, yellow, blue, yellow, rose};
    for (int level = 0; level < int(std::size(expected)); ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(D::LevelColor(level), expected[level]);
    }
    // 20 is divisible by 5 and by 4: the earlier rule wins.
    EXPECT_EQ(D::LevelColor(20), mint);
}

TEST(TTreeDisplayTest, BackgroundOnlyForNameCellsOfLeaves) {
    // Level 4 falls under the blue rule. The two nodes differ in child count, and having children
    // is what takes the colour away; an empty result means no background.
    const TDisplayNode leaf = Node("a", "1", D::jsNumber, 0, 4, 0);
    const TDisplayNode parent = Node("a", "null", D::jsObject, 2, 4, 0);
    EXPECT_EQ(D::vtJSONBeforeCellPaint(leaf, kColumnName), RGBColor(198, 226, 255));
    EXPECT_FALSE(D::vtJSONBeforeCellPaint(leaf, kColumnValue));
    EXPECT_FALSE(D::vtJSONBeforeCellPaint(leaf, kColumnNone));
    EXPECT_FALSE(D::vtJSONBeforeCellPaint(parent, kColumnName));
    // An empty container has no children: it is coloured like any leaf.
    EXPECT_EQ(D::vtJSONBeforeCellPaint(Node("e", "null", D::jsList, 0, 6, 0), kColumnName),
              RGBColor(232, 232, 232));
}

// A name as the markup carries it: drawn as written.
#define N(text) "\x0E" text "\x0F"

TEST(TTreeDisplayTest, NameMarkupPatterns) {
    // A row with children shows its level in brackets, a bold name, {} for an object or [] for any
    // other type, and the child count in blue. A leaf shows the level with a dot and the plain
    // name. The red pattern needs both the flag and children. Since the bytes 0E and 0F delimit
    // the literal name, control characters inside a name are dropped: a stray 0F would end the
    // literal part early and let the rest be read as markup.
    const struct {
        const char* what;
        TDisplayNode node;
        bool childsParent;
        const char* markup;
    } cases[] = {
        {"object with children", Node("address", "null", D::jsObject, 3, 0, 0), false,
         "<font-color=clGrayText>(0)</font-color> <B>" N(
             "\"address\"") ":</B> {} "
                            "<font-color=clBlue>(3)</font-color>"},
        {"the children's parent is red, spaced like every other row",
         Node("address", "null", D::jsObject, 3, 0, 0), true,
         "<font-color=clGrayText>(0)</font-color> <B><font-color=clRed>" N(
             "\"address\"") ":</font-color>"
                            "</B> {} <font-color=clBlue>(3)</font-color>"},
        {"array element that is an array", Node("", "null", D::jsList, 12, 3, 1), false,
         "<font-color=clGrayText>(3)</font-color> <B>" N(
             "\"\"") ":</B> [] "
                     "<font-color=clBlue>(12)</font-color>"},
        {"scalar with children draws []", Node("s", "x", D::jsString, 1, 1, 0), false,
         "<font-color=clGrayText>(1)</font-color> <B>" N(
             "\"s\"") ":</B> [] "
                      "<font-color=clBlue>(1)</font-color>"},
        {"leaf", Node("city", "Kaunas", D::jsString, 0, 2, 0), false,
         "<font-color=clGrayText>2.</font-color>" N("\"city\"")},
        {"array element leaf", Node("", "7", D::jsNumber, 0, 1, 2), false,
         "<font-color=clGrayText>1.</font-color>" N(" 2")},
        {"a leaf never takes the red pattern", Node("k", "1", D::jsNumber, 0, 0, 0), true,
         "<font-color=clGrayText>0.</font-color>" N("\"k\"")},
        {"a name is text, not markup", Node("name<b>tag", "1", D::jsNumber, 0, 0, 0), false,
         "<font-color=clGrayText>0.</font-color>" N("\"name<b>tag\"")},
        {"control characters of a name are left out",
         Node("a\x0F<i>\x01", "1", D::jsNumber, 0, 0, 0), false,
         "<font-color=clGrayText>0.</font-color>" N("\"a<i>\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(D::NameMarkup(c.node, c.childsParent), c.markup);
    }
}
#undef N

TEST(TTreeDisplayTest, ShownTextIsTheFirstLineAndBounded) {
    const std::string huge(3 * D::kCellChars, 'x');
    // The limit counts the text alone; both quotes and the ellipsis, which is three bytes in
    // UTF-8, come on top of it.
    const std::string bounded = "\"" + std::string(D::kCellChars, 'x') + "\xE2\x80\xA6\"";
    // Two-byte characters are counted as characters, and never split.
    std::string wide;
    // Five characters over the limit, two bytes each. The expected text keeps 2 * kCellChars
    // bytes; a limit counted in bytes would keep half as many characters.
    for (std::size_t i = 0; i < D::kCellChars + 5; ++i) {
        wide += "\xC4\x85";
    }
    // A text is cut at its first line break or at the limit, and either cut is marked by an
    // ellipsis inside the closing quote. The pair \r\n counts as one break and gives one ellipsis.
    const struct {
        const char* what;
        TDisplayNode node;
        int column;
        std::string shown;
    } cases[] = {
        {"a short value as it is", Node("k", "abc", D::jsString, 0, 0, 0), kColumnValue, "\"abc\""},
        {"the first line of a value", Node("k", "one\ntwo", D::jsString, 0, 0, 0), kColumnValue,
         "\"one\xE2\x80\xA6\""},
        {"a carriage return breaks too", Node("k", "one\r\ntwo", D::jsString, 0, 0, 0),
         kColumnValue, "\"one\xE2\x80\xA6\""},
        {"a long value is bounded", Node("k", huge, D::jsString, 0, 0, 0), kColumnValue, bounded},
        {"in characters", Node("k", wide, D::jsString, 0, 0, 0), kColumnValue,
         "\"" + wide.substr(0, 2 * D::kCellChars) + "\xE2\x80\xA6\""},
        {"a long name is bounded", Node(huge, "1", D::jsNumber, 0, 0, 0), kColumnName, bounded},
        {"a name's first line", Node("a\nb", "1", D::jsNumber, 0, 0, 0), kColumnName,
         "\"a\xE2\x80\xA6\""},
        {"a node with children shows no value", Node("k", huge, D::jsObject, 2, 0, 0), kColumnValue,
         ""},
        {"an unnamed node keeps its index", Node("", "1", D::jsNumber, 0, 0, 4), kColumnName, " 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(D::ShownText(c.node, c.column), c.shown);
    }
    // The tooltip keeps the line breaks at which the cell cuts the text.
    const std::string tip =
        D::ToolTipText(Node("k", "one\ntwo", D::jsString, 0, 0, 0), kColumnValue);
    EXPECT_EQ(tip, "\"one\ntwo\"");
    const std::string longer(2 * D::kToolTipChars, 'x');
    const std::string hugeTip =
        D::ToolTipText(Node("k", longer, D::jsString, 0, 0, 0), kColumnValue);
    // Here the opening quote counts towards the limit: one quote and kToolTipChars - 1 letters
    // fill it, and the ellipsis replaces the rest, closing quote included. The cell text differs,
    // as it is shortened first and quoted afterwards.
    EXPECT_EQ(hugeTip, "\"" + std::string(D::kToolTipChars - 1, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(D::Excerpt("ab\ncd", 10), "ab\ncd");
    // A line break counts as one character, so a limit of 4 keeps a, b, the break and c. The
    // ellipsis is added beyond the limit.
    EXPECT_EQ(D::Excerpt("ab\ncd", 4), "ab\nc\xE2\x80\xA6");
    EXPECT_EQ(D::Excerpt(wide, 2), "\xC4\x85\xC4\x85\xE2\x80\xA6");
}

TEST(TTreeDisplayTest, IncrementalSearchComparesTheShorterLengthWithoutCase) {
    // Zero means a match and 1 means none. Comparison starts at the first character, so "xabc"
    // does not match "abc", and it stops at the end of the shorter text, so "ab" against "abc"
    // compares two characters.
    const struct {
        const char* node;
        const char* typed;
        int result;
    } cases[] = {
        {"ab", "abc", 0},     // the node's text is a prefix of the typed text
        {"", "abc", 0},       // an empty text matches at once
        {"Abcdef", "aBC", 0}, // case does not matter
        {"abd", "abc", 1},      {"xabc", "abc", 1},
        {"Šaltinis", "šal", 0}, // Latin Extended-A folds too
        {"Ąžuolas", "ąŽ", 0},   {"Émile", "ém", 0},
        {"Москва", "мос", 0},   {"é", "e", 1}, // accents are not ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " / " + c.typed);
        EXPECT_EQ(D::vtJSONIncrementalSearch(c.node, c.typed), c.result);
    }
}

TEST(TTreeDisplayTest, FoldCaseKeepsNonLetters) {
    // The rows sit where a simple offset would go wrong. The sign × lies among the Latin-1
    // capitals but has no small form. In Latin Extended-A capitals are even around Ą and odd
    // around Ł and Ž, ĸ has no capital, and Ÿ folds back into Latin-1. Cyrillic Ё lies 80 below
    // its small letter, but Я 32 below. Characters without case come back unchanged.
    const std::pair<char32_t, char32_t> table[] = {
        {U'A', U'a'},           {U'z', U'z'},       {U'@', U'@'}, {U'×', U'×'}, {U'Þ', U'þ'},
        {U'Ą', U'ą'},           {U'ą', U'ą'},       {U'Ł', U'ł'}, {U'ł', U'ł'}, {U'Ž', U'ž'},
        {U'Ÿ', U'ÿ'},           {U'ĸ', U'ĸ'},       {U'Σ', U'σ'}, {U'Ё', U'ё'}, {U'Я', U'я'},
        {U'\u4e2d', U'\u4e2d'}, {0x1F600, 0x1F600},
    };
    for (const auto& [in, out] : table) {
        // The cast makes the trace print the code point as a number.
        SCOPED_TRACE(static_cast<unsigned>(in));
        EXPECT_EQ(D::FoldCase(in), out);
    }
}

TEST(TTreeDisplayTest, SearchTextFollowsTheFocusedColumn) {
    // The search text is the raw field, without the quotes the cell shows, so a user can type the
    // name itself. Without a focused column there is nothing to search and the text is empty.
    const TDisplayNode n = Node("name", "value", D::jsString, 0, 0, 0);
    EXPECT_EQ(D::SearchText(n, kColumnName), "name");
    EXPECT_EQ(D::SearchText(n, kColumnValue), "value");
    EXPECT_EQ(D::SearchText(n, kColumnNone), "");
}

// The test framework makes a new fixture object for each test, so every test starts with an empty
// store.
class TTreeDisplayStoreTest : public ::testing::Test {
protected:
    TNodeId Add(TNodeId parent, std::string_view name, std::string_view value, std::uint8_t type) {
        return store.AppendChild(parent, TNodeData{name, value, type, 1});
    }
    TNodeStore store;
};

TEST_F(TTreeDisplayStoreTest, ReadTakesRecordAndPlace) {
    // A top-level node is on level 0, so the array's elements are on level 1. The second element
    // has sibling index 1, and having no name it is shown as " 1".
    const TNodeId items = Add(TNodeStore::kRoot, "items", "null", D::jsList);
    Add(items, "", "1", D::jsNumber);
    const TNodeId second = Add(items, "", "two", D::jsString);
    const TDisplayNode n = D::Read(store, second);
    EXPECT_EQ(n.Name, "");
    EXPECT_EQ(n.Value, "two");
    EXPECT_EQ(n.NodeType, D::jsString);
    EXPECT_EQ(n.Level, 1);
    EXPECT_EQ(n.SiblingIndex, 1u);
    EXPECT_EQ(n.ChildCount, 0u);
    EXPECT_EQ(D::Read(store, items).ChildCount, 2u);
    EXPECT_EQ(D::vtJSONGetText(D::Read(store, second), kColumnName), " 1");
}

TEST_F(TTreeDisplayStoreTest, CompareNodesNaturalByColumn) {
    // Runs of digits compare as numbers and letters without case: item10 comes after Item9
    // although the character 1 sorts before 9, and the value 9 comes before 10. With no column
    // given the names decide.
    const TNodeId a = Add(TNodeStore::kRoot, "item10", "9", D::jsNumber);
    const TNodeId b = Add(TNodeStore::kRoot, "Item9", "10", D::jsNumber);
    EXPECT_GT(D::vtJSONCompareNodes(store, a, b, kColumnName), 0);
    EXPECT_GT(D::vtJSONCompareNodes(store, a, b, kColumnNone), 0);
    EXPECT_LT(D::vtJSONCompareNodes(store, a, b, kColumnValue), 0);
    EXPECT_EQ(D::vtJSONCompareNodes(store, a, a, kColumnValue), 0);
}

// Sorting an array descending by value renumbers the shown indices in the new order.
TEST_F(TTreeDisplayStoreTest, SortedArrayShowsIndicesInNewOrder) {
    const TNodeId arr = Add(TNodeStore::kRoot, "a", "null", D::jsList);
    for (const char* v : {"9", "10", "2"}) {
        Add(arr, "", v, D::jsNumber);
    }
    // The minus sign turns the ascending compare into a descending sort. By number 9, 10, 2
    // becomes 10, 9, 2; compared as plain text it would be 9, 2, 10.
    store.SortTree(
        [&](TNodeId x, TNodeId y) { return -D::vtJSONCompareNodes(store, x, y, kColumnValue); });
    std::vector<std::string> shown;
    for (TNodeId c = store.FirstChild(arr); c != kNoNode; c = store.NextSibling(c)) {
        // Read again after the sort, because the index is the node's present place among its
        // siblings and would be out of date if taken earlier.
        const TDisplayNode n = D::Read(store, c);
        shown.push_back(D::vtJSONGetText(n, kColumnName) + "=" + D::vtJSONGetText(n, kColumnValue));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{" 0=10", " 1=9", " 2=2"}));
}

} // namespace
