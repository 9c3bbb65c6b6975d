/*
 * Pins down what the JSON value classes share through their base: type codes and names, conversion
 * to and from variants, child access on scalars, and object sizes. Most tests build values
 * directly, while one edits values inside a parsed document. The size limits guard the memory use
 * of large trees.
 */
#include "json/TJSONbase.h"

#include <gtest/gtest.h>

#include <memory>

#include "json/TJSON.h"
#include "json/TJSONboolean.h"
#include "json/TJSONlist.h"
#include "json/TJSONnull.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobject.h"
#include "json/TJSONobjectmethod.h"
#include "json/TJSONstring.h"
#include "json/TJSONvariant.h"

namespace {

template <class T> void ExpectTypeCode(TJSONValueKind code, std::string_view name) {
    // All types share this helper, so the trace is what tells a failure's type apart.
    SCOPED_TRACE(name);
    const std::unique_ptr<TJSONbase> value(new T());
    EXPECT_EQ(value->SelfType(), code);
    EXPECT_EQ(value->SelfTypeName(), name);
    EXPECT_EQ(value->Kind(), code);
    EXPECT_EQ(T::ClassSelfType(), code); // answered from the class alone
    EXPECT_EQ(T::ClassSelfTypeName(), name);
    EXPECT_EQ(TJSONValueKindName(code), name);
}

TEST(TJSONbase, TypeCodesAreFixed) {
    ExpectTypeCode<TJSONbase>(jsBase, "jsBase");
    ExpectTypeCode<TJSONnumber>(jsNumber, "jsNumber");
    ExpectTypeCode<TJSONstring>(jsString, "jsString");
    ExpectTypeCode<TJSONboolean>(jsBoolean, "jsBoolean");
    ExpectTypeCode<TJSONnull>(jsNull, "jsNull");
    ExpectTypeCode<TJSONlist>(jsList, "jsList");
    ExpectTypeCode<TJSONobject>(jsObject, "jsObject");
    // This class has no code of its own and answers with that of the base.
    ExpectTypeCode<TJSONobjectmethod>(jsBase, "jsBase");
    // A code without a type yields an empty name rather than an error.
    EXPECT_EQ(TJSONValueKindName(static_cast<TJSONValueKind>(7)), "");
}

TEST(TJSONbase, ScalarsHandOutAndTakeVariants) {
    TJSONnumber number;
    EXPECT_EQ(number.GetValue(), TJSONvariant(0.0));
    // Text is converted when it spells a number, and an integer becomes a double; text such as abc
    // throws instead.
    number.SetValue(TJSONvariant("2.5"));
    EXPECT_EQ(number.GetValue(), TJSONvariant(2.5));
    number.SetValue(TJSONvariant(3));
    EXPECT_EQ(number.GetValue(), TJSONvariant(3.0));
    EXPECT_THROW(number.SetValue(TJSONvariant("abc")), std::bad_cast);

    TJSONstring text;
    EXPECT_EQ(text.GetValue(), TJSONvariant(""));
    text.SetValue(TJSONvariant(1.5));
    EXPECT_EQ(text.Text(), "1.5");
    // A null variant turns into the word null, not into an empty string.
    text.SetValue(TJSONvariant());
    EXPECT_EQ(text.Text(), "null");

    TJSONboolean flag;
    EXPECT_EQ(flag.GetValue(), TJSONvariant(false));
    // The word is accepted in capitals too.
    flag.SetValue(TJSONvariant("TRUE"));
    EXPECT_TRUE(flag.Value());

    EXPECT_TRUE(TJSONnull().GetValue().IsNull());
    EXPECT_TRUE(TJSONlist().GetValue().IsNull());
    EXPECT_TRUE(TJSONobject().GetValue().IsNull());
    // Even with a number inside, the pair gives null and doesn't pass on its child's value.
    EXPECT_TRUE(TJSONobjectmethod("a", new TJSONnumber(1)).GetValue().IsNull());
}

TEST(TJSONbase, ScalarsHaveNoChildren) {
    TJSONnumber number(4);
    EXPECT_EQ(number.GetCount(), 0);
    EXPECT_EQ(number.GetChild(0), nullptr);
    TJSONnull other;
    // The refusal matters for ownership: the child lives on the stack and must not be adopted.
    EXPECT_FALSE(number.SetChild(0, &other));
    // A scalar answers any field lookup with itself, whether the key is an index or a name.
    EXPECT_EQ(number.GetField(TJSONvariant(0)), &number);
    EXPECT_EQ(number.GetField(TJSONvariant("a")), &number);
}

TEST(TJSONbase, ParsedValuesCanBeChanged) {
    // A parsed string takes its new text from its document.
    TJSONroot root = TJSON::ParseText(R"(["old", 1.25, true])");
    ASSERT_TRUE(root);
    auto* text = static_cast<TJSONstring*>(root->GetChild(0));
    // At 300 characters the new text can't fit in the place of the three-letter original.
    text->SetValue(TJSONvariant(std::string(300, 'n')));
    EXPECT_EQ(text->Text(), std::string(300, 'n'));
    auto* number = static_cast<TJSONnumber*>(root->GetChild(1));
    number->SetValue(TJSONvariant(2.0));
    EXPECT_EQ(number->Value(), 2.0);
    EXPECT_EQ(number->Text(), ""); // the original text no longer tells the value
    // A numeric zero counts as false, replacing the parsed true.
    root->GetChild(2)->SetValue(TJSONvariant(0));
    EXPECT_FALSE(static_cast<TJSONboolean*>(root->GetChild(2))->Value());
}

// These are upper limits, so a smaller layout passes, while a new member that pushes a class past
// its limit fails here.
TEST(TJSONbase, ValuesStayCompact) {
    // The parsed tree lives beside the node store while a document loads.
    EXPECT_LE(sizeof(TJSONbase), 16u);
    EXPECT_LE(sizeof(TJSONboolean), 16u);
    EXPECT_LE(sizeof(TJSONstring), 24u);
    EXPECT_LE(sizeof(TJSONnumber), 24u);
    EXPECT_LE(sizeof(TJSONobjectmethod), 32u);
    EXPECT_LE(sizeof(TJSONlist), 32u);
    EXPECT_LE(sizeof(TJSONobject), 56u);
    // Twelve bytes leave no room for two 64-bit pointers.
    EXPECT_LE(sizeof(TBalNode), 12u);
}

} // namespace
