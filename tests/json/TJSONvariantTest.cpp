/*
 * Checks how a variant holding nothing, a boolean, a number or a text converts to double, integer,
 * boolean and text. What has no such conversion must throw EVariantTypeCast.
 */
#include "json/TJSONvariant.h"

#include <gtest/gtest.h>

#include "json/EVariantTypeCast.h"

namespace {

TEST(TJSONvariant, ConvertsBetweenKinds) {
    EXPECT_EQ(TJSONvariant().ToDouble(), 0);
    EXPECT_EQ(TJSONvariant(true).ToDouble(), 1);
    EXPECT_EQ(TJSONvariant(" +2.5e1 ").ToDouble(), 25);
    EXPECT_EQ(TJSONvariant(2.5).ToInteger(), 2); // half to even
    EXPECT_EQ(TJSONvariant(3.5).ToInteger(), 4);
    EXPECT_EQ(TJSONvariant("-7").ToInteger(), -7);
    EXPECT_TRUE(TJSONvariant("true").ToBoolean());
    EXPECT_FALSE(TJSONvariant("False").ToBoolean());
    EXPECT_TRUE(TJSONvariant(2).ToBoolean());
    EXPECT_FALSE(TJSONvariant().ToBoolean());
    EXPECT_EQ(TJSONvariant().ToText(), "null");
    EXPECT_EQ(TJSONvariant(true).ToText(), "True");
    EXPECT_EQ(TJSONvariant(0.1).ToText(), "0.1");
    EXPECT_EQ(TJSONvariant(-12).ToText(), "-12");
}

TEST(TJSONvariant, RejectsWhatDoesNotConvert) {
    // 1e999 is well formed but exceeds the range of a double. The words nan and inf are refused
    // too, although strtod would accept them.
    for (const char* text : {"", "abc", "1.5x", "+-1", "nan", "inf", "1e999"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TJSONvariant(text).ToDouble(), EVariantTypeCast);
    }
    EXPECT_THROW(TJSONvariant("yes").ToBoolean(), EVariantTypeCast);
    // A finite double, yet far beyond any 64-bit integer.
    EXPECT_THROW(TJSONvariant(1e300).ToInteger(), EVariantTypeCast);
}

} // namespace
