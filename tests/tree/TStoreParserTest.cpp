#include "tree/TStoreParser.h"

#include "tree/TJSONLoader.h"
#include "tree/TNodeStore.h"
#include "json/TJSON.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Everything a node holds and shows, the handles of its stored texts included: two trees that
// agree here were built by the same steps. Nodes are told by their place in tree order, not by
// their ids, which a build gives in another order than appending does.
std::vector<std::string> Records(const TNodeStore& s) {
    std::vector<std::string> rows;
    std::unordered_map<TNodeId, std::size_t> place{{TNodeStore::kRoot, 0}};
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        const TNodeStore::TRecordState state = s.RecordState(n);
        place.emplace(n, place.size());
        rows.push_back(std::to_string(place.at(n)) + ' ' + std::to_string(place.at(s.Parent(n))) +
                       ' ' + std::to_string(s.Level(n)) + ' ' + std::to_string(s.NodeType(n)) +
                       ' ' + std::string(s.Name(n)) + '|' + std::string(s.Value(n)) + '|' +
                       std::string(s.OriginalNumber(n)) + '|' + std::to_string(state.Name) + ' ' +
                       std::to_string(state.Value) + ' ' + std::to_string(state.Flags) + ' ' +
                       std::to_string(s.IsVisible(n)) + std::to_string(s.Expanded(n)) +
                       std::to_string(s.ChildCount(n)));
    }
    return rows;
}

struct TOutcome {
    bool Parsed = false;
    TJSONParseError Error;
    std::vector<std::string> Rows;
};

// The way through parsed values: TJSON, then the loader's walk.
TOutcome ThroughValues(const std::string& text) {
    TOutcome out;
    const TJSONroot root = TJSON::ParseText(text, &out.Error);
    if (root && root->Kind() != jsObject) {
        out.Error = TJSONParseError{};
        out.Error.Set(TJSONErrorKind::NotObject, 0);
    }
    if (root && root->Kind() == jsObject) {
        TNodeStore store;
        static TJSONLoader walker{std::string()};
        walker.AddNode(store, kNoNode, root.get());
        out.Parsed = true;
        out.Rows = Records(store);
    }
    return out;
}

TOutcome Straight(const std::string& text) {
    TOutcome out;
    TNodeStore store;
    out.Parsed = TStoreParser::Parse(text.data(), text.data() + text.size(), store, out.Error);
    if (out.Parsed) {
        out.Rows = Records(store);
    } else if (out.Error.Kind != TJSONErrorKind::NotObject) {
        out.Error.Locate(text);
    } else {
        out.Error.Line = out.Error.Column = 1; // as TJSON reports a whole-text fault
    }
    return out;
}

void ExpectSame(const std::string& text) {
    const TOutcome a = ThroughValues(text);
    const TOutcome b = Straight(text);
    ASSERT_EQ(a.Parsed, b.Parsed);
    EXPECT_EQ(a.Error.Kind, b.Error.Kind);
    if (a.Error.Kind != TJSONErrorKind::NotObject) {
        EXPECT_EQ(a.Error.Offset, b.Error.Offset);
        EXPECT_EQ(a.Error.Line, b.Error.Line);
        EXPECT_EQ(a.Error.Column, b.Error.Column);
    }
    EXPECT_EQ(a.Rows, b.Rows);
}

TEST(TStoreParserTest, BuildsWhatTheWalkOverParsedValuesBuilds) {
    std::string wide = "{\"w\":{";
    for (int i = 0; i < 5000; ++i) { // past the names the store probes before it stops sharing
        wide += (i ? ",\"n" : "\"n") + std::to_string(i) + "\":" + std::to_string(i);
    }
    wide += "},\"again\":{\"n1\":1,\"n4999\":2}}";
    std::string records = "{\"rows\":[";
    for (int i = 0; i < 300; ++i) { // more members than the store remembers by place
        records += i ? ",{" : "{";
        for (int k = 0; k < 40; ++k) {
            records += (k ? ",\"k" : "\"k") + std::to_string(k) + "\":" + std::to_string(i * k);
        }
        records += "}";
    }
    records += "]}";
    const std::string cases[] = {
        R"({})",
        "\xEF\xBB\xBF{\"a\":[1,\"x\",true,null,{}],\"b\":{}}",
        R"({"a":1e20,"b":12.50,"c":12345678901234567,"d":-0,"e":1e400,"f":+0.5,"g":1e-5000})",
        R"({"h":0.1000000000000000055511151231257827,"i":00012,"j":-00.5,"k":1E+2,"l":0.00001})",
        R"({"dup":1,"dup":2,"":3,"":{"":[]}})",
        // Elements after objects, which end with a member's name pending no more.
        R"({"a":[{"k":1},2,{"m":[3]},4,[{"n":"5"}],6,{"o":{}},true]})",
        R"({"esc\n\u0041":"v\t\u00e9\ud83d\ude00","\ud800":"\udc00x","q\"":"\\\/"})",
        "{\"ansi\x85\":\"caf\xe9\",\"mixed\\n\xe9\":\"\xc3\xa9\\t\xff\"}",
        R"({"a" : [ 1 2 , 3 ,] , "b" : { "c" : 1 "d" : 2 , } })",
        R"({"a":1} trailing text is not read)",
        "{\"deep\":" + std::string(500, '[') + "1" + std::string(500, ']') + "}",
        wide,
        records,
        // Failures, each where the walk's parser fails.
        "",
        "\xEF\xBB\xBF",
        "[1,2]",
        "\"x\"",
        "12",
        "[1,2",
        "[1 x]",
        "{\"a\":[1 x]}",
        "{\"a\":",
        "{\"a\"",
        "{\"a\" 1}",
        "{\"a\":1 \"b\"}",
        "{\"a\":1 x}",
        "{,}",
        "{\"a\":1,,}",
        "{\"a\":\"\\u12g4\"}",
        "{\"a\":\"\\u\"}",
        "{\"a\":\"open",
        "{\"a\":\"\\",
        "{\"a\":-}",
        "{\"a\":1.}",
        "{\"a\":1e}",
        "{\"a\":1e+}",
        "{\"a\":1e99999}",
        "{\"a\":tru}",
        "{\"a\":True}",
        "{\"a\":nul}",
        "{\"a\":[\n\r\n\"x\"\r}",
        "{\"x\":1,\n\"y\":\xc3\xa9\xc3\xa9}",
        "{\"a\":" + std::string(20000, '[') + "}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        ExpectSame(text);
    }
}

// Numbers with more text behind them are read and stored by the quick paths, the parsed values'
// numbers from their text alone: both must give the same value texts and originals, for every
// form those paths take and the ones next to them.
TEST(TStoreParserTest, NumbersLoadAsTheirParsedValues) {
    std::vector<std::string> numbers;
    for (int mantissa = 1; mantissa <= 31; ++mantissa) {
        std::string digits = "-" + std::string(static_cast<std::size_t>(mantissa), '3');
        if (mantissa > 2) {
            digits[2] = '.';
        }
        for (const char* exponent : {"", "e7", "E+29", "e-308", "e-325", "E400", "e1234", "e+0012",
                                     "e-007", "e-4", "e15", "E-5"}) {
            numbers.push_back(digits + exponent);
            numbers.push_back(digits.substr(1) + exponent);
        }
    }
    // Integers of 16 digits: the last one rounds the 15th (a 5 to even), through 9s and
    // zeros, up to 2^53 and past it.
    for (const char* text : {"1234567890123450",
                             "1234567890123454",
                             "1234567890123455",
                             "1234567890123465",
                             "1234567890123456",
                             "-8765432109876545",
                             "1234567899999995",
                             "1234567999999996",
                             "1000000000000004",
                             "1200000000000006",
                             "8999999999999995",
                             "9007199254740993",
                             "9999999999999995",
                             "1000000000000000",
                             "0",
                             "-0",
                             "0.0",
                             "007",
                             "1.50",
                             "0.000",
                             "1e5",
                             "100"}) {
        numbers.push_back(text);
    }
    // Decimals of 16 to 20 significant digits as writers print doubles: rounded up and down,
    // near the half, through 9s into the point or past eight of them, zeros to drop, the
    // integer part from none to 15 digits; and texts not fit to write back.
    for (const char* text :
         {"-65.613616999999977",    "43.420273000000009",   "1.9999999999999999",
          "9.99999999999999951",    "12345678.123456789",   "12345678.99999999951",
          "1.0000000000000001",     "1.2300000000000049",   "2.675000000000000044",
          "2.6750000000000000441",  "99999999999999.95",    "12345678901234.56",
          "123456789012345.5",      "0.12345678901234567",  "0.00012345678901234567",
          "1.00000000000000049",    "5.0000000000000005",   "5.0000000000000015",
          "-7.2500000000000051",    "+1.23456789012345678", "0012345678901234567",
          "-007.12345678901234567", "+6.47037e+25",         "00.5e3"}) {
        numbers.push_back(text);
    }
    // Near the half of the 15th digit, where the double decides, with the point before and
    // after the eighth byte.
    for (const char* text :
         {"5.445297630282795",    "1.5436419680776050",   "2.0598061962449149",
          "7.5616090430104851",   "3.41727233806069500",  "1.967657742215284999",
          "5.708204724488585001", "370.9611967968155",    "720.42130041852150",
          "166.55234154755849",   "736.64655358891151",   "7592627.787051035",
          "1558319.8361038850",   "3489190.2262343649",   "7267475.9770718451",
          "74278960.64004485",    "73079458.174828050",   "86786634.834948749",
          "21602931.771533951",   "74311801.5954833500",  "31152558.84731594999",
          "901765372.5253535",    "735419206.28331950",   "796940304.13970049",
          "658913568.74902351",   "50710471653.07365",    "37970244270.686150",
          "30239945069.059949",   "97801028157.762051",   "48672261401875.95",
          "60534469002371.250",   "78562404601293.649",   "18242033726188.051",
          "67638511821185.6500",  "28572906660477.64999", "48512008442598.35001"}) {
        numbers.push_back(text);
    }
    for (const std::string& text : numbers) {
        SCOPED_TRACE(text);
        ExpectSame("{\"a\":[" + text + std::string(40, ' ') + "," + text + "]}");
    }
}

// Random byte edits of small documents: most no longer parse, and must fail at the same place
// for the same reason.
TEST(TStoreParserTest, MutatedDocumentsFailOrLoadTheSameWay) {
    const std::string bases[] = {
        R"({"id":12,"name":"caf\u00e9","tags":["a","b",null],"n":{"x":1.50,"y":-0,"z":1e5}})",
        "{\"a\":[1,2,{\"b\":\"\\\"q\\\"\"}],\r\n\"c\":true, \"d\":false ,\"e\":12345678901234567}",
        "{\"\xe9t\xe9\":\"\xc3\xa9\",\"s\":\"\\ud83d\\ude00\",\"l\":[[],{},[{}]]}",
    };
    const char interesting[] =
        "{}[]\",:\\/ 0123456789.eE+-tfnul\x1f\x7f\x80\xc3\xa9\xed\xa0\xf0\xff";
    std::mt19937 random(11);
    for (int i = 0; i < 3000; ++i) {
        std::string text = bases[i % std::size(bases)];
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            const char byte = interesting[random() % (sizeof interesting - 1)];
            switch (random() % 3) {
            case 0:
                text[at] = byte;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte);
                break;
            default:
                text.erase(at, 1);
            }
        }
        SCOPED_TRACE(text);
        ExpectSame(text);
        if (HasFailure()) {
            break;
        }
    }
}

} // namespace
