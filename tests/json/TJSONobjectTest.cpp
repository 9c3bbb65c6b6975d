/*
 * Checks JSON objects: member order, lookup by name, and the tree that indexes the names. Parsed
 * objects build that tree on the first lookup, while Add builds one from the same names, so
 * several tests compare the two results node for node. Changing members by position must keep
 * lookups right, and where a name repeats, the first member is the one found. Member records wrap
 * the values: access by number yields the record, access by name the value inside it.
 */
#include "json/TJSONobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "JSONDump.h"
#include "json/EInvalidCast.h"
#include "json/TJSON.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobjectmethod.h"
#include "json/TJSONstring.h"
#include "json/TJSONvariant.h"

namespace {

// The cast is unchecked, so the parsed text must have an object at its top. The pointer is good
// only as long as root lives.
TJSONobject* AsObject(const TJSONroot& root) {
    return static_cast<TJSONobject*>(root.get());
}

TEST(TJSONobject, EmptyContainers) {
    for (const char* text : {"[]", "{}"}) {
        const TJSONroot root = TJSON::ParseText(text);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetCount(), 0);
        EXPECT_TRUE(root->GetValue().IsNull());
        // The opening bracket of the text decides which type is expected.
        EXPECT_EQ(root->SelfType(), text[0] == '[' ? jsList : jsObject);
    }
}

TEST(TJSONobject, RepeatedNamesKeepBothMembersAndFindTheFirst) {
    const TJSONroot root = TJSON::ParseText(R"({"k":1,"x":0,"k":2})");
    ASSERT_TRUE(root);
    TJSONobject* object = AsObject(root);
    EXPECT_EQ(object->GetCount(), 3);
    EXPECT_EQ(object->GetNameOf(0), "k");
    EXPECT_EQ(object->GetNameOf(2), "k");
    // "k" stands at positions 0 and 2; lookup answers 0, whose value is 1, and the second can be
    // reached only by position.
    EXPECT_EQ(object->IndexOfName("k"), 0);
    EXPECT_EQ(object->getInt(object->IndexOfName("k")), 1);
    EXPECT_EQ(object->NameIndex().NodeCount(), 2u); // the repeat is not indexed again
    EXPECT_EQ(Dump(object->GetField(TJSONvariant("k"))), "1");
}

TEST(TJSONobject, GetFieldRules) {
    const TJSONroot root = TJSON::ParseText(R"({"a":"first","b":"second"})");
    ASSERT_TRUE(root);
    TJSONobject* object = AsObject(root);
    TJSONbase* byNumber = object->GetField(TJSONvariant(1));
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(byNumber->SelfType(), jsBase); // the member record, not its value
    EXPECT_EQ(static_cast<TJSONobjectmethod*>(byNumber)->MemberName(), "b");
    EXPECT_EQ(Dump(object->GetField(TJSONvariant("b"))), R"("second")");
    EXPECT_EQ(object->GetField(TJSONvariant("c")), nullptr);
    EXPECT_EQ(object->GetField(TJSONvariant(5)), nullptr);
    EXPECT_EQ(object->GetField(TJSONvariant()), object); // neither text nor number
    // On an object GetChild also hands out the member record, the same pointer a numeric GetField
    // gives.
    EXPECT_EQ(object->GetChild(0), object->GetField(TJSONvariant(0)));
}

TEST(TJSONobject, NamesDifferingInCaseAreDifferentMembers) {
    const TJSONroot root = TJSON::ParseText(R"({"Name":1,"name":2,"NAME":3})");
    ASSERT_TRUE(root);
    TJSONobject* object = AsObject(root);
    // Comparison is exact: "nAme" matches none of the three spellings, and each spelling has a
    // node of its own.
    EXPECT_EQ(object->IndexOfName("name"), 1);
    EXPECT_EQ(object->IndexOfName("NAME"), 2);
    EXPECT_EQ(object->IndexOfName("nAme"), -1);
    EXPECT_EQ(object->NameIndex().NodeCount(), 3u);
}

TEST(TJSONobject, LookupWithAndWithoutTheIndexAgrees) {
    // The constructor flag turns the index off. Lookups must then give the same answers with no
    // nodes at all.
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed);
        TJSONobject object(indexed);
        // "a" comes twice, so six members make five nodes. The last two names sort one way as
        // bytes (EF before F0) and the other way as UTF-16 (D83D before FFFF), which would mislead
        // a lookup that orders names differently from the tree.
        for (const char* name : {"b", "a", "c", "a", "\xEF\xBF\xBF", "\xF0\x9F\x98\x80"}) {
            object.Add(new TJSONobjectmethod(name, new TJSONstring(name)));
        }
        EXPECT_EQ(object.IndexOfName("a"), 1);
        EXPECT_EQ(object.IndexOfName("c"), 2);
        EXPECT_EQ(object.IndexOfName("\xEF\xBF\xBF"), 4);
        EXPECT_EQ(object.IndexOfName("\xF0\x9F\x98\x80"), 5);
        EXPECT_EQ(object.IndexOfName("d"), -1);
        EXPECT_EQ(object.IndexOfName(""), -1);
        EXPECT_EQ(object.OldGetField("zz"), nullptr);
        EXPECT_EQ(object.NameIndex().NodeCount(), indexed ? 5u : 0u);
    }
}

TEST(TJSONobject, ObjectsOfTheSameSizeEachFindTheirOwnNames) {
    // Records share their index shape with the object before them only when the names match.
    const TJSONroot root = TJSON::ParseText(R"([{"a":0,"b":1},{"a":0,"b":1},{"b":0,"a":1},
        {"a":0,"a":1},{"a":0,"c":1},{"x":{"a":0,"b":1},"y":{"b":0,"a":1}}])");
    ASSERT_TRUE(root);
    auto object = [&](int i) { return static_cast<TJSONobject*>(root->GetChild(i)); };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        for (std::int32_t m = 0; m < 2; ++m) {
            const std::string_view name = object(i)->GetNameOf(m);
            // Names are compared, not positions: in {"a":0,"a":1} the name at position 1 is found
            // at position 0, which is right.
            EXPECT_EQ(object(i)->GetNameOf(object(i)->IndexOfName(name)), name);
        }
    }
    EXPECT_EQ(object(2)->IndexOfName("a"), 1);
    EXPECT_EQ(object(3)->IndexOfName("a"), 0);
    EXPECT_EQ(object(3)->NameIndex().NodeCount(), 1u);
    // {"a","c"} has as many members as its neighbours, so a shape shared on size alone would
    // wrongly find "b" here.
    EXPECT_EQ(object(4)->IndexOfName("b"), -1);
    auto* inner = static_cast<TJSONobject*>(object(5)->OldGetField("y"));
    EXPECT_EQ(inner->IndexOfName("a"), 1);
    EXPECT_EQ(inner->IndexOfName("b"), 0);
    // A copied index has the shape of one built member by member.
    TJSONobject built;
    // Only names shape the index, so members without values are enough for the model.
    built.Add(new TJSONobjectmethod("a", nullptr));
    built.Add(new TJSONobjectmethod("b", nullptr));
    const TBalTree& copied = object(1)->NameIndex();
    ASSERT_EQ(copied.RootNode(), built.NameIndex().RootNode());
    // Two members take nodes 1 and 2; node 0 belongs to no member but has to match as well.
    for (std::uint32_t node = 0; node <= 2; ++node) {
        EXPECT_EQ(copied.Node(node).Left, built.NameIndex().Node(node).Left);
        EXPECT_EQ(copied.Node(node).Right, built.NameIndex().Node(node).Right);
        EXPECT_EQ(copied.Node(node).Level, built.NameIndex().Node(node).Level);
    }
}

// Expects the index of `object` to be node for node the one Add builds from the same names.
void ExpectIndexAsIfAdded(const TJSONobject& object) {
    TJSONobject built;
    for (std::int32_t i = 0; i < object.Count(); ++i) {
        // Members go in by position, repeats included, because the shape of the tree depends on
        // the order of insertion.
        built.Add(new TJSONobjectmethod(object.GetNameOf(i), nullptr));
    }
    const TBalTree& lazy = object.NameIndex();
    const TBalTree& model = built.NameIndex();
    ASSERT_EQ(lazy.NodeCount(), model.NodeCount());
    // The same tree: walked together from the root, every node has the same number (the node
    // of key k is node k + 1) and the same level. Nodes of repeated names are in neither.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> todo{{lazy.RootNode(), model.RootNode()}};
    std::uint32_t seen = 0;
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        // Node numbers must agree before the children are read, since from here on a stands for
        // both trees. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(a, b);
        // The sentinel stands for a missing child, so the walk ends there and it is not counted.
        if (a == TBalTree::Sentinel) {
            continue;
        }
        ++seen;
        ASSERT_EQ(lazy.Node(a).Level, model.Node(b).Level) << a;
        todo.emplace_back(lazy.Node(a).Left, model.Node(b).Left);
        todo.emplace_back(lazy.Node(a).Right, model.Node(b).Right);
    }
    // Equal counts show that every indexed node was reached from the root, with none cut off.
    EXPECT_EQ(seen, model.NodeCount());
}

TEST(TJSONobject, ParsedIndexIsBuiltOnFirstLookupAsAddWouldBuildIt) {
    // Names from a small set, so they repeat; some sort differently as UTF-16 than as bytes.
    const char* const pool[] = {
        "a",  "b", "ab", "B",          R"(\u00e9)", R"(\uffff)", R"(\ud83d\ude00)",
        "k1", "",  "zz", R"(a\u0000b)"};
    // A fixed seed gives the same names in every run, so a failing round can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::string text = "{";
        // Between 0 and 39 members are drawn from 11 names, so any object with more than 11 must
        // have repeats.
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            // The pool holds JSON source text, escapes included, which the parser decodes. Each
            // value is the member's position, so values are unique and can identify a member
            // later.
            text += std::string(i ? "," : "") + "\"" + pool[random() % std::size(pool)] +
                    "\":" + std::to_string(i);
        }
        text += "}";
        const TJSONroot root = TJSON::ParseText(text);
        ASSERT_TRUE(root) << text;
        TJSONobject* object = AsObject(root);
        // Every name finds its first member, and a name that is not there finds nothing.
        for (std::int32_t i = 0; i < object->Count(); ++i) {
            const std::int32_t found = object->IndexOfName(object->GetNameOf(i));
            // The first member with a name can stand at i or before it, never after.
            ASSERT_LE(found, i);
            ASSERT_EQ(object->GetNameOf(found), object->GetNameOf(i));
            if (found < i) {
                ASSERT_EQ(object->IndexOfName(object->GetNameOf(found)), found);
            }
        }
        EXPECT_EQ(object->IndexOfName("absent"), -1);
        ExpectIndexAsIfAdded(*object);
        // A change drops the index; the next lookup builds it from the new order.
        if (object->Count() > 2) {
            // The last member moves to position 0, which can change which of several equal names
            // comes first. An index kept from before would then answer with the old position.
            object->Delete(0);
            ExpectIndexAsIfAdded(*object);
            // Position 0 is the first place its name can be, and values are unique, so equal
            // values mean that lookup found position 0.
            EXPECT_EQ(object->getInt(object->IndexOfName(object->GetNameOf(0))), object->getInt(0));
        }
    }
}

TEST(TJSONobject, FirstLookupsFromManyThreadsAtOnce) {
    std::string text = "{";
    for (int i = 0; i < 2000; ++i) {
        text += std::string(i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    }
    text += "}";
    // An index is built for the first time only once per document, so every round parses a fresh
    // one.
    for (int round = 0; round < 5; ++round) {
        const TJSONroot root = TJSON::ParseText(text);
        ASSERT_TRUE(root);
        const TJSONobject* object = AsObject(root);
        std::vector<std::thread> threads;
        std::vector<int> wrong(4, 0);
        for (int t = 0; t < 4; ++t) {
            // Thread t starts at t and steps by 3, so thread 3 repeats names of thread 0 (3, 6, 9
            // and on) and both look up the same ones. Each thread counts in its own element of a
            // vector that is not resized, so the counters need no lock.
            threads.emplace_back([object, t, &wrong] {
                for (int i = t; i < 2000; i += 3) {
                    if (object->IndexOfName("m" + std::to_string(i)) != i) {
                        ++wrong[t];
                    }
                }
            });
        }
        // Joining comes before the counters are read, and before root, which the threads still
        // use, goes away.
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(wrong, std::vector<int>(4, 0));
    }
}

TEST(TJSONobject, DeleteAndSetChildKeepLookupRight) {
    TJSONroot root = TJSON::ParseText(R"({"a":0,"b":1,"c":2,"d":3})");
    ASSERT_TRUE(root);
    TJSONobject* object = AsObject(root);
    object->Delete(0); // "d" moves into position 0
    EXPECT_EQ(Dump(object), R"({"d":3,"b":1,"c":2})");
    EXPECT_EQ(object->IndexOfName("d"), 0);
    EXPECT_EQ(object->IndexOfName("b"), 1);
    EXPECT_EQ(object->IndexOfName("c"), 2);
    EXPECT_EQ(object->IndexOfName("a"), -1);
    // Replacing a member by position has to take the old name "b" out of lookup and bring the new
    // one in.
    EXPECT_TRUE(object->SetChild(1, new TJSONobjectmethod("e", new TJSONnumber(9))));
    EXPECT_EQ(object->IndexOfName("b"), -1);
    EXPECT_EQ(object->getInt(object->IndexOfName("e")), 9);
    // Three members remained, so the new one gets position 3. The name "a", deleted earlier, can
    // be used again.
    EXPECT_EQ(object->Add(new TJSONobjectmethod("a", new TJSONnumber(4))), 3);
    EXPECT_EQ(object->getInt(object->IndexOfName("a")), 4);
    EXPECT_EQ(object->getInt(object->IndexOfName("d")), 3);
    EXPECT_EQ(Dump(object), R"({"d":3,"e":9,"c":2,"a":4})");
}

TEST(TJSONobject, TakesOnlyMembers) {
    TJSONobject object;
    auto* number = new TJSONnumber(1);
    EXPECT_EQ(object.Add(number), -1); // refused, still the caller's
    delete number;
    object.Add(new TJSONobjectmethod("a", nullptr));
    // The smart pointer keeps the refused number, since only member records can go into an object.
    std::unique_ptr<TJSONbase> stray(new TJSONnumber(2));
    EXPECT_FALSE(object.SetChild(0, stray.get()));
    // Null here does not mean the position is out of range: the member exists and still has its
    // name, and getInt reads its missing value as 0.
    EXPECT_EQ(object.GetFieldByIndex(0), nullptr); // a member without a value
    EXPECT_EQ(object.GetNameOf(0), "a");
    EXPECT_EQ(object.getInt(0), 0);
    // The slot remains but holds no record, so its name reads as empty and "a" can no longer be
    // found.
    EXPECT_TRUE(object.SetChild(0, nullptr));
    EXPECT_EQ(object.GetNameOf(0), "");
    EXPECT_EQ(object.IndexOfName("a"), -1);
}

TEST(TJSONobject, ByPositionOutOfRange) {
    const TJSONroot root = TJSON::ParseText(R"({"a":1})");
    TJSONobject* object = AsObject(root);
    EXPECT_EQ(object->GetFieldByIndex(1), nullptr);
    EXPECT_EQ(object->GetFieldByIndex(-1), nullptr);
    EXPECT_EQ(object->GetNameOf(1), "");
    // Starting from "stale" proves that a position past the end clears the name. Arrays differ:
    // there the position is written as the name even without a child.
    std::string name = "stale";
    EXPECT_EQ(object->ForEachElement(1, name), nullptr);
    EXPECT_EQ(name, "");
    EXPECT_EQ(Dump(object->ForEachElement(0, name)), "1");
    EXPECT_EQ(name, "a");
}

TEST(TJSONobject, TypedGettersReadMemberValues) {
    const TJSONroot root = TJSON::ParseText(R"({"n":3.9,"s":"x","b":false})");
    TJSONobject* object = AsObject(root);
    // The getters look through the member record at its value; 3.9 is cut to 3, as in arrays.
    EXPECT_EQ(object->getInt(0), 3);
    EXPECT_EQ(object->getDouble(0), 3.9);
    EXPECT_EQ(object->getString(1), "x");
    EXPECT_EQ(object->getWideString(1), u"x");
    EXPECT_FALSE(object->getBoolean(2));
    EXPECT_THROW(object->getString(0), EInvalidCast);
    EXPECT_THROW(object->getBoolean(1), EInvalidCast);
    EXPECT_THROW(object->getDouble(2), EInvalidCast);
}

TEST(TJSONobject, MembersRefuseParsedValues) {
    const TJSONroot root = TJSON::ParseText("[1]");
    // The constructor cannot answer -1 as Add does, so it reports a value owned by a parsed
    // document by throwing.
    EXPECT_THROW(TJSONobjectmethod("a", root->GetChild(0)), std::invalid_argument);
}

} // namespace
