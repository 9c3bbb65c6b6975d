/*
 * Pins down the text rules of the settings: how names become element names, how values are read
 * from and written as text, and how a document keeps them under backslash-separated paths. The key
 * and value tests call static functions on literals and share nothing. The document test keeps one
 * document throughout, so its later checks depend on the earlier writes.
 */
#include "prefs/TSettingsDocument.h"
#include "prefs/TSettingsKey.h"
#include "prefs/TSettingsValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A first character that is allowed in a name but cannot start one is kept behind an added
// underscore: -x gives _-x, not _x.
TEST(TSettingsKeyTest, ElementNames) {
    struct TCase {
        const char* Name;
        const char* Element;
    } cases[] = {
        {"cedFilter_Left", "cedFilter_Left"},
        {"a-b.c:d_e09", "a-b.c:d_e09"},
        {"clbMain_BandMy Band", "clbMain_BandMy_Band"}, // white space too
        {"tab\there", "tab_here"},
        {"a/b<c>&\"", "a_b_c___"},
        {"Filtras\xc4\x85", "Filtras__"}, // each byte of a non-ASCII letter
        {"1st", "_1st"},                  // would not start an element
        {"-x", "_-x"},
        {".x", "_.x"},
        {"", "_"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TSettingsKey::ElementName(c.Name), c.Element) << c.Name;
    }
}

TEST(TSettingsKeyTest, PathsPropertiesAndSizedNames) {
    EXPECT_EQ(TSettingsKey::Split("frmJSON\\ShowCmd"),
              (std::vector<std::string>{"frmJSON", "ShowCmd"}));
    // Empty parts from leading, doubled or trailing backslashes are dropped, and the rest become
    // element names.
    EXPECT_EQ(TSettingsKey::Split("\\a\\\\b c\\"), (std::vector<std::string>{"a", "b_c"}));
    // ElementName keeps a dot, so PropertyKey has to replace it itself.
    EXPECT_EQ(TSettingsKey::PropertyKey("cbbLang.ItemIndex"), "cbbLang_ItemIndex");
    EXPECT_EQ(TSettingsKey::SizedName("NormPos", 1920, 1080), "NormPos_1920x1080_");
}

// A finite number other than zero is true, so -7 and 2.5 are true while nan and inf are false.
// Unknown text reads as false, not as an error.
TEST(TSettingsValueTest, Booleans) {
    struct TCase {
        const char* Text;
        bool Value;
    } cases[] = {
        {"TRUE", true}, {"true", true}, {"Yes", true},    {"y", true},      {" True ", true},
        {"1", true},    {"-7", true},   {"2.5", true},    {"FALSE", false}, {"no", false},
        {"N", false},   {"0", false},   {"0.0", false},   {"", false},      {"maybe", false},
        {"nan", false}, {"inf", false}, {"TRUEX", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TSettingsValue::ReadBool(c.Text), c.Value) << '"' << c.Text << '"';
    }
    EXPECT_EQ(TSettingsValue::BoolText(true), "TRUE");
    EXPECT_EQ(TSettingsValue::BoolText(false), "FALSE");
}

TEST(TSettingsValueTest, IntegersAndPositions) {
    EXPECT_EQ(TSettingsValue::ReadInt("42"), 42);
    EXPECT_EQ(TSettingsValue::ReadInt(" -3 "), -3);
    EXPECT_EQ(TSettingsValue::ReadInt("+5"), 5);
    EXPECT_EQ(TSettingsValue::ReadInt("2147483647"), 2147483647);
    // The whole text must be one decimal integer; 2147483648 is one past the largest and gives
    // nothing instead of wrapping.
    for (const char* bad : {"", "x", "1x", "1.5", "2147483648", "--1", "0x10"}) {
        EXPECT_FALSE(TSettingsValue::ReadInt(bad).has_value()) << bad;
    }
    using P = TSettingsValue::TPosition;
    EXPECT_EQ(TSettingsValue::ReadPosition("10,20,830,640"), (P{10, 20, 830, 640}));
    // A bad or missing part stays empty without spoiling its neighbours, so it can be told from a
    // real 0.
    EXPECT_EQ(TSettingsValue::ReadPosition("10,x,,640"), (P{10, {}, {}, 640}));
    EXPECT_EQ(TSettingsValue::ReadPosition("10,20"), (P{10, 20, {}, {}}));
    EXPECT_EQ(TSettingsValue::ReadPosition(""), (P{}));
    EXPECT_EQ(TSettingsValue::PositionText(-1, -1, 0, 5), "-1,-1,0,5");
}

TEST(TSettingsDocumentTest, ReadsWritesAndKeepsOrder) {
    TSettingsDocument doc;
    EXPECT_FALSE(doc.Read("frmJSON\\ShowCmd"));
    // The default is not stored: had this read created frmJSON, it would stand before frmNustat in
    // the order checked below.
    EXPECT_EQ(doc.Read("frmJSON\\ShowCmd", "1"), "1");

    doc.Write("frmNustat\\cbbLang_ItemIndex", "1");
    doc.Write("frmJSON\\ShowCmd", "3");
    doc.Write("frmJSON\\Flags", "0");
    doc.Write("frmJSON\\ShowCmd", "1"); // rewriting keeps the element's place

    EXPECT_EQ(doc.Read("frmJSON\\ShowCmd"), "1");
    EXPECT_TRUE(doc.Exists("frmNustat\\cbbLang_ItemIndex"));
    const TSettingsElement& root = doc.Root();
    EXPECT_EQ(root.Name, "Configuration");
    ASSERT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(root.Children[0]->Name, "frmNustat");
    EXPECT_EQ(root.Children[1]->Name, "frmJSON");
    ASSERT_EQ(root.Children[1]->Children.size(), 2u);
    EXPECT_EQ(root.Children[1]->Children[0]->Name, "ShowCmd");
    EXPECT_EQ(root.Children[1]->Children[1]->Name, "Flags");

    // Names are element names on both ways.
    doc.Write("frmJSON\\clbMain_BandMy Band", "TRUE");
    EXPECT_EQ(doc.Read("frmJSON\\clbMain_BandMy_Band"), "TRUE");

    doc.Clear();
    EXPECT_TRUE(doc.Root().Children.empty());
    EXPECT_FALSE(doc.Read(""));
}

} // namespace
