#include "filter/TAutoComplete.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TFieldMap MapOf(const std::vector<std::string>& keys) {
    TFieldMap map;
    for (const std::string& key : keys) {
        map.emplace(key, true);
    }
    return map;
}

const TFieldMap kMap =
    MapOf({"0.name", "1.", "1.y", "10.x", "2.Title", "2.id", "2.z", "3.color", "3.Žalia"});

TEST(AutoComplete, SelectsTheFirstKeyInMapOrderThatContainsTheToken) {
    struct TCase {
        const char* Text;
        int Index;
    };
    // Map order: 0.name 1. 1.y 10.x 2.Title 2.id 2.z 3.color 3.Žalia
    const std::vector<TCase> cases = {
        {"2.", 4},   // the first key of level 2
        {"2.ti", 4}, // whatever the case of the field's name
        {"2.TI", 4},
        {"1.", 1}, // "1." itself, then 1.y, then 10.x
        {"10", 3},
        {".x", 3},
        {"1.name=x 2.i", 5},    // only the part after the last space counts
        {"1.name=x  2.z\t", 6}, // trailing control characters are dropped
        {"\t2.z", 6},
        {"3.Ž", 8}, // other characters compare as they are
        {"3.ž", -1},
        {"2.title=re", -1}, // no key contains a value
        {"2", -1},          // fewer than 2 characters
        {"x", -1},
        {"", -1},
        {"ž", -1},        // one character, two bytes
        {"2.title=", -1}, // ends in "="
        {"2.ti ", -1},    // ends in a space: the token is empty
        {"2.ti \t", -1},
        {"zz", -1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TAutoComplete::CanAutoComplete(&kMap, c.Text), c.Index) << c.Text;
    }
    EXPECT_EQ(TAutoComplete::CanAutoComplete(nullptr, "2.ti"), -1);
    const TFieldMap empty;
    EXPECT_EQ(TAutoComplete::CanAutoComplete(&empty, "2.ti"), -1);
}

TEST(AutoComplete, MapLocateNeverFindsAnEmptyToken) {
    int index = 7;
    EXPECT_FALSE(TAutoComplete::MapLocate(kMap, "", index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(TAutoComplete::MapLocate(kMap, "COLOR", index));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(TAutoComplete::CurrentToken("a b  x.Ti\t"), "X.TI");
    EXPECT_EQ(TAutoComplete::CurrentToken("a b  x.Ti \t"), "");
    EXPECT_EQ(TAutoComplete::CurrentToken("whole\ttext"), "WHOLE\tTEXT");
}

TEST(AutoComplete, AddFilterReplacesTheCurrentToken) {
    struct TCase {
        const char* Text;
        const char* Entry;
        const char* Result;
    };
    const std::vector<TCase> cases = {
        {"1.name=x 2.ti", "2.title", "1.name=x 2.title"},
        {"2.ti", "2.title", "2.title"},
        {"", "2.title", "2.title"},
        {"1.a=b ", "2.title", "1.a=b 2.title"},
        {"\"1.a=b c\" 2.t", "2.title", "\"1.a=b c\" 2.title"},
        {"ž=ą 2", "2.ž", "ž=ą 2.ž"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TAutoComplete::AddFilter(c.Text, c.Entry), c.Result) << c.Text;
    }
    EXPECT_EQ(TAutoComplete::ReplaceFrom("ab cd"), 3u);
    EXPECT_EQ(TAutoComplete::ReplaceFrom("abcd"), 0u);
}

} // namespace
