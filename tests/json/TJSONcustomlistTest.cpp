/*
 * Exercises the child list of JSON arrays, both for lists built on the heap and for lists parsed
 * from text. A test builds or parses a list, changes it by position, and compares its dumped text,
 * so one string shows count, order and values together. Ownership runs through it: a value that is
 * accepted belongs to the list, while a refused one stays with the caller, who has to free it.
 * Heap values may go into a parsed document, but parsed values may not move to another container.
 */
#include "json/TJSONcustomlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "JSONDump.h"
#include "json/EInvalidCast.h"
#include "json/TJSON.h"
#include "json/TJSONboolean.h"
#include "json/TJSONlist.h"
#include "json/TJSONnull.h"
#include "json/TJSONnumber.h"
#include "json/TJSONstring.h"
#include "json/TJSONvariant.h"

namespace {

// Position follows the order of the values. Each number passes to the list as a raw pointer, so
// freeing the returned list is enough to free them too.
std::unique_ptr<TJSONlist> ListOf(std::initializer_list<double> values) {
    auto list = std::make_unique<TJSONlist>();
    for (const double v : values) {
        list->Add(new TJSONnumber(v));
    }
    return list;
}

TEST(TJSONcustomlist, AddGetAndPositionsOutOfRange) {
    auto list = ListOf({10, 20});
    EXPECT_EQ(list->GetCount(), 2);
    // Refusal is reported as -1 and leaves the count alone, so the next good value still lands at
    // position 2.
    EXPECT_EQ(list->Add(nullptr), -1);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->Add(new TJSONnull()), 2);
    EXPECT_EQ(list->GetChild(-1), nullptr);
    EXPECT_EQ(list->GetChild(3), nullptr);
    EXPECT_EQ(Dump(list.get()), "[10,20,null]");
}

TEST(TJSONcustomlist, DeleteMovesTheLastChildIntoTheGap) {
    auto list = ListOf({0, 1, 2, 3});
    // The 3 at the end fills position 1, giving [0,3,2]. Order is not kept, so a position
    // remembered from before a Delete may now name another child.
    list->Delete(1);
    EXPECT_EQ(Dump(list.get()), "[0,3,2]");
    list->Delete(2); // the last one is simply dropped
    EXPECT_EQ(Dump(list.get()), "[0,3]");
    // Two children are left, so 2 is just past the end; this and -1 change nothing.
    list->Delete(2);
    list->Delete(-1);
    EXPECT_EQ(Dump(list.get()), "[0,3]");
    list->Delete(0);
    list->Delete(0);
    EXPECT_EQ(Dump(list.get()), "[]");
}

TEST(TJSONcustomlist, SetChildAndIndexOf) {
    auto list = ListOf({1, 2});
    TJSONbase* second = list->GetChild(1);
    EXPECT_EQ(list->IndexOf(second), 1);
    TJSONnumber outsider(5);
    EXPECT_EQ(list->IndexOf(&outsider), -1);
    auto* replacement = new TJSONstring("x");
    EXPECT_TRUE(list->SetChild(0, replacement)); // the old child is freed
    EXPECT_EQ(list->IndexOf(replacement), 0);
    EXPECT_TRUE(list->SetChild(1, second)); // in its own place: kept, not freed
    EXPECT_EQ(Dump(list.get()), "[\"x\",2]");
    // Position 2 equals the count, and SetChild does not append. The smart pointer still owns the
    // value after the refusal and frees it.
    std::unique_ptr<TJSONbase> refused(new TJSONnull());
    EXPECT_FALSE(list->SetChild(2, refused.get()));
    // Unlike Add, SetChild takes null: the slot stays in the list and dumps as nil.
    EXPECT_TRUE(list->SetChild(1, nullptr));
    EXPECT_EQ(Dump(list.get()), "[\"x\",nil]");
}

TEST(TJSONcustomlist, GetFieldByNumber) {
    auto list = ListOf({1, 2, 3});
    EXPECT_EQ(list->GetField(TJSONvariant(1)), list->GetChild(1));
    // A floating-point variant works as a position too: 2.0 picks child 2.
    EXPECT_EQ(list->GetField(TJSONvariant(2.0)), list->GetChild(2));
    EXPECT_EQ(list->GetField(TJSONvariant(7)), nullptr);
    EXPECT_EQ(list->GetField(TJSONvariant(-1.0)), nullptr);
    EXPECT_EQ(list->GetField(TJSONvariant("1")), list.get()); // text: the value itself
    EXPECT_EQ(list->GetField(TJSONvariant()), list.get());
}

TEST(TJSONcustomlist, TypedGettersReadTheExpectedClass) {
    TJSONroot root = TJSON::ParseText(R"([-2.7, "t\u00e9", true, null, 1e300])");
    ASSERT_TRUE(root);
    auto* list = static_cast<TJSONcustomlist*>(root.get());
    EXPECT_EQ(list->getInt(0), -2); // truncated toward zero
    EXPECT_EQ(list->getDouble(0), -2.7);
    EXPECT_EQ(list->getString(1), "t\xC3\xA9");
    EXPECT_EQ(list->getWideString(1), u"t\u00e9");
    EXPECT_TRUE(list->getBoolean(2));
    // No child: the empty answer.
    EXPECT_EQ(list->getInt(9), 0);
    EXPECT_EQ(list->getString(9), "");
    EXPECT_EQ(list->getWideString(-1), u"");
    EXPECT_EQ(list->getDouble(9), 0);
    EXPECT_FALSE(list->getBoolean(9));
    // A child of another class.
    EXPECT_THROW(list->getInt(1), EInvalidCast);
    EXPECT_THROW(list->getDouble(2), EInvalidCast);
    EXPECT_THROW(list->getString(0), EInvalidCast);
    EXPECT_THROW(list->getWideString(3), EInvalidCast);
    EXPECT_THROW(list->getBoolean(3), std::bad_cast);
    // The child is a number, so the class fits; 1e300 does not fit an int, which gives a range
    // error instead of a cast error.
    EXPECT_THROW(list->getInt(4), std::range_error);
}

TEST(TJSONcustomlist, ForEachElementNamesArrayPositions) {
    auto list = ListOf({5, 6});
    std::string name;
    EXPECT_EQ(list->ForEachElement(1, name), list->GetChild(1));
    EXPECT_EQ(name, "1");
    // The name is written even when there is no such child, so only the null result marks the end.
    EXPECT_EQ(list->ForEachElement(2, name), nullptr);
    EXPECT_EQ(name, "2");
}

TEST(TJSONcustomlist, ParsedDocumentsTakeHeapValues) {
    // Heap values added to a parsed document are freed with it (the leak checker watches).
    TJSONroot root = TJSON::ParseText(R"([[1], {"a": [2]}, 3])");
    ASSERT_TRUE(root);
    auto* list = static_cast<TJSONcustomlist*>(root.get());
    auto* inner = static_cast<TJSONcustomlist*>(list->GetChild(0));
    for (int i = 0; i < 100; ++i) { // grows the parsed child array inside the arena
        ASSERT_EQ(inner->Add(new TJSONnumber(i)), i + 1);
    }
    auto* nested = new TJSONlist();
    nested->Add(new TJSONstring("deep"));
    auto* deepest = static_cast<TJSONcustomlist*>(
        static_cast<TJSONobject*>(list->GetChild(1))->OldGetField("a"));
    EXPECT_EQ(deepest->Add(nested), 1);
    EXPECT_TRUE(list->SetChild(2, new TJSONstring("replaced")));
    // Position 0 still holds the parsed 1, so the value added as i sits at i + 1 and position 100
    // holds 99.
    EXPECT_EQ(inner->getInt(100), 99);
    EXPECT_EQ(Dump(list->GetChild(1)), R"({"a":[2,["deep"]]})");
    list->Delete(1); // a parsed child that holds a heap value
    EXPECT_EQ(list->GetCount(), 2);
}

TEST(TJSONcustomlist, HeapContainersRefuseParsedValues) {
    TJSONroot root = TJSON::ParseText("[1]");
    TJSONroot other = TJSON::ParseText("[2]");
    ASSERT_TRUE(root && other);
    TJSONlist heap;
    // The child lives and dies with its own document. A second container holding it would be left
    // with a dangling pointer once root is gone.
    EXPECT_EQ(heap.Add(root->GetChild(0)), -1);
    EXPECT_EQ(static_cast<TJSONcustomlist*>(other.get())->Add(root->GetChild(0)), -1);
    EXPECT_EQ(heap.GetCount(), 0);
}

} // namespace
