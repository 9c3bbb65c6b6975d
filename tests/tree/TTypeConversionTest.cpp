/*
 * Checks how a tree node changes its JSON type through menu indexes 0 to 5, which stand for null,
 * boolean, number, string, list and object. The first two tests pin the index tables and the
 * reading of numbers, the third the value text that a conversion gives, and the last applies
 * conversions to nodes held in a TNodeStore. The value cases take their target type from
 * GetJSONConvertType, so a changed menu order shows up there too.
 */
#include "tree/TTypeConversion.h"

#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <gtest/gtest.h>

namespace {

using D = TTreeDisplay;

TEST(TTypeConversionTest, MenuIndexesTypesAndPictures) {
    EXPECT_EQ(TTypeConversion::MenuIndexes(true), (std::vector<int>{4, 5}));
    EXPECT_EQ(TTypeConversion::MenuIndexes(false), (std::vector<int>{0, 1, 2, 3}));
    // Both arrays are read by menu index, so a larger kMenuCount needs a new element in each, or
    // the loop runs past their ends.
    const std::uint8_t types[] = {D::jsNull,   D::jsBoolean, D::jsNumber,
                                  D::jsString, D::jsList,    D::jsObject};
    const int images[] = {69, 68, 71, 70, -1, -1};
    for (int i = 0; i < TTypeConversion::kMenuCount; ++i) {
        EXPECT_EQ(TTypeConversion::GetJSONConvertType(i), types[i]) << i;
        EXPECT_EQ(TTypeConversion::GetImageIndexByNodeType(i), images[i]) << i;
    }
    // Indexes just outside the menu, 6 and -1, get a neutral answer: jsBase as the type, kNoImage
    // as the picture.
    EXPECT_EQ(TTypeConversion::GetJSONConvertType(6), D::jsBase);
    EXPECT_EQ(TTypeConversion::GetImageIndexByNodeType(-1), D::kNoImage);
    EXPECT_EQ(TTypeConversion::JSONTypeCaptions[2], "Number");
}

TEST(TTypeConversionTest, NumberReading) {
    const char* reads[] = {"12", "-3.5", "+7",   " 1e5 ",      "\t2.5E-3",
                           ".5", "5.",   "0.01", "-0.0001e+2", "1e-300"};
    for (const char* text : reads) {
        EXPECT_TRUE(TTypeConversion::ReadsAsNonZeroNumber(text)) << text;
    }
    // False covers both text that is no number and numbers that come out as zero or do not fit a
    // double: 1e400 is too large, 1e-400 too small.
    const char* doesNot[] = {"",    "0",     "0.0",   "-0",    "0e10",   "abc", "True",
                             "1,5", "1 000", "inf",   "nan",   "0x1A",   "1e",  "e5",
                             ".",   "+",     "1.2.3", "1e400", "1e-400", "--1", "12a"};
    for (const char* text : doesNot) {
        EXPECT_FALSE(TTypeConversion::ReadsAsNonZeroNumber(text)) << text;
    }
}

struct TConvertCase {
    std::uint8_t From;
    const char* Value;
    int Index;
    const char* Result;
};

TEST(TTypeConversionTest, ConvertedValues) {
    const TConvertCase cases[] = {
        {D::jsString, "12", 2, "12"},       {D::jsString, "0.0", 2, "0"},
        {D::jsString, "abc", 2, "0"},       {D::jsBoolean, "True", 2, "0"},
        {D::jsNumber, "abc", 2, "abc"}, // its own type keeps the value
        {D::jsString, "abc", 1, "false"},   {D::jsString, "TRUE", 1, "true"},
        {D::jsString, "False", 1, "false"}, {D::jsNumber, "1", 1, "false"},
        {D::jsBoolean, "True", 1, "True"}, // its own type keeps the value
        {D::jsString, "x", 0, "null"},      {D::jsNumber, "1.5", 3, "1.5"},
        {D::jsObject, "null", 4, "null"},   {D::jsString, "text", 5, "text"},
    };
    for (const TConvertCase& c : cases) {
        // The source type matters as well as the text: "True" stays "True" from boolean to
        // boolean, while the string "TRUE" becomes "true" and a number "1" becomes "false".
        EXPECT_EQ(TTypeConversion::ConvertedValue(c.From, c.Value,
                                                  TTypeConversion::GetJSONConvertType(c.Index)),
                  c.Result)
            << "from " << int(c.From) << " '" << c.Value << "' to index " << c.Index;
    }
}

TEST(TTypeConversionTest, ConvertingANodeKeepsNameShownChildrenAndTheOriginalNumber) {
    TNodeStore s;
    const TNodeId number =
        s.AppendChild(TNodeStore::kRoot, {"id", "1.2E19", D::jsNumber, 1}, "12345678901234567890");
    const TNodeId container = s.AppendChild(TNodeStore::kRoot, {"c", "v", D::jsObject, 0});
    s.AppendChild(container, {"x", "1", D::jsNumber, 1});

    // Index 2 is the type the node already has, so its original digits must survive.
    TTypeConversion::ConvertNodeDataType(s, number, 2);
    EXPECT_EQ(s.OriginalNumber(number), "12345678901234567890");
    TTypeConversion::ConvertNodeDataType(s, number, 3); // String keeps the value
    EXPECT_EQ(s.Data(number), (TNodeData{"id", "1.2E19", D::jsString, 1}));

    TTypeConversion::ConvertNodeDataType(s, container, 3);
    EXPECT_EQ(s.Data(container), (TNodeData{"c", "v", D::jsString, 0}));
    EXPECT_EQ(s.ChildCount(container), 1u);
    // The node is a string by now, still with its child; null replaces the value "v" whatever it
    // was.
    TTypeConversion::ConvertNodeDataType(s, container, 0);
    EXPECT_EQ(s.Value(container), "null");
}

} // namespace
