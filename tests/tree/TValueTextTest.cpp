#include "tree/TValueText.h"

#include "NumberProof.h"

#include "json/TAnsiCodePage.h"
#include "json/TJSON.h"
#include "json/TJSONcustomlist.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobject.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Text(double value) {
    return TValueText::Number(value);
}

// Parses `{"v":[numbers...]}` and hands out its numbers.
class TNumbers {
public:
    explicit TNumbers(const std::vector<std::string>& texts) {
        std::string doc = "{\"v\":[";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            doc += (i ? "," : "") + texts[i];
        }
        doc += "]}";
        FRoot = TJSON::ParseText(doc);
        EXPECT_TRUE(FRoot) << doc.substr(0, 200);
    }
    const TJSONnumber& operator[](std::size_t i) const {
        const auto* list = static_cast<const TJSONcustomlist*>(
            static_cast<const TJSONobject*>(FRoot.get())->GetFieldByIndex(0));
        return *static_cast<const TJSONnumber*>(list->Items()[i]);
    }

private:
    TJSONroot FRoot;
};

TEST(TValueTextTest, NumberForms) {
    const std::pair<double, const char*> table[] = {
        // The examples of the value-text rule.
        {0.1, "0.1"},
        {100, "100"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {-2.5e-7, "-2.5E-7"},
        {0, "0"},
        // Fixed form up to e = 15, "." only when digits follow it.
        {999999999999999, "999999999999999"},
        {123456789012345, "123456789012345"},
        {1234567890123456, "1.23456789012346E15"},
        {12.5, "12.5"},
        {-1, "-1"},
        {1e14, "100000000000000"},
        {0.001, "0.001"},
        {0.000123, "0.000123"},
        {0.0000123, "1.23E-5"},
        {1e20, "1E20"},
        {1e100, "1E100"},
        {1.5e-300, "1.5E-300"},
        // Rounding to 15 significant digits.
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {999999999999999.5, "1E15"},
        {999999999999999.4, "999999999999999"},
        // A 16th digit of 5 rounds by the binary value, which may lie on either side.
        {2.000000000000005, "2"},
        {1.234567890123455, "1.23456789012345"},
        {1.000000000000005, "1.00000000000001"},
        {0.9999999999999999, "1"},
        {DBL_MAX, "1.79769313486232E308"},
        {-DBL_MAX, "-1.79769313486232E308"},
        {DBL_MIN, "2.2250738585072E-308"},
        // Denormals.
        {5e-324, "4.94065645841247E-324"},
        {2.5e-320, "2.49997216795671E-320"},
        {-0.0, "0"},
    };
    for (const auto& [value, expected] : table) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(Text(value), expected);
    }
    EXPECT_EQ(Text(INFINITY), "INF");
    EXPECT_EQ(Text(-INFINITY), "-INF");
    EXPECT_EQ(Text(NAN), "NAN");
    char out[TValueText::kMaxNumber];
    EXPECT_EQ(std::string(out, TValueText::FormatNumber(1e4000L, out)), "1E4000");
    EXPECT_EQ(std::string(out, TValueText::FormatNumber(-1.25e-4000L, out)), "-1.25E-4000");
}

// Equal for equal decimals: what an exact value text must agree with.
using numberproof::Decimal;

TEST(TValueTextTest, ParsedNumbersAndWhetherTheirTextIsExact) {
    struct TCase {
        const char* text;
        const char* value;
        bool exact;
    };
    const TCase cases[] = {
        {"1e20", "1E20", true},
        {"12.50", "12.5", true},
        {"+5", "5", true},
        {"007", "7", true},
        {"0.000", "0", true},
        {"1E+2", "100", true},
        {"123456789012345", "123456789012345", true},
        {"1000000000000000000000", "1E21", true},
        {"0.30000000000000004", "0.3", false},
        {"12345678901234567", "1.23456789012346E16", false},
        {"9007199254740993", "9.00719925474099E15", false},
        // Sixteen digits below 2^53: the last decides, a 5 rounds to the even 15th digit.
        {"1234567890123455", "1.23456789012346E15", false},
        {"1234567890123465", "1.23456789012346E15", false},
        {"-1234567890123454", "-1.23456789012345E15", false},
        {"1234567890123450", "1.23456789012345E15", true},
        {"1234567899999995", "1.2345679E15", false},
        {"1200000000000006", "1.20000000000001E15", false},
        {"8000000000000004", "8E15", false},
        {"2.000000000000005", "2", false},
        {"1.234567890123455", "1.23456789012345", false},
        {"1.000000000000005", "1.00000000000001", false},
        // The double is 1 or 0.1, but the text is another decimal: a reader must get its digits.
        {"1.0000000000000000001", "1", false},
        {"0.1000000000000000055511151231257827", "0.1", false},
        {"-0", "0", false},
        {"-0.0e5", "0", false},
        {"5e-324", "4.94065645841247E-324", false},
        {"1e-310", "9.99999999999997E-311", false},
        {"1e-5000", "0", false},
        {"1e400", "1E400", true},
        {"-1.5e400", "-1.5E400", true},
        {"1e-400", "1E-400", true},
        {"0.00012e-2", "1.2E-6", true},
        {"120e-3", "0.12", true},
    };
    std::vector<std::string> texts;
    for (const TCase& c : cases) {
        texts.push_back(c.text);
    }
    const TNumbers numbers(texts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        TValueText::TNumberText t;
        TValueText::OfNumber(numbers[i], t);
        EXPECT_EQ(t.View(), cases[i].value);
        EXPECT_EQ(t.Exact, cases[i].exact);
    }
}

// The quick paths (digits taken from the text, rounding of the shortest digits) must give what
// the exact conversion of the double gives, and Exact must say whether that text reads back.
TEST(TValueTextTest, QuickPathsAgreeWithTheExactConversion) {
    std::mt19937_64 random(20240611);
    std::vector<std::string> texts;
    std::vector<double> values;
    char buffer[64];
    for (int i = 0; i < 20000; ++i) {
        double v = 0;
        switch (i % 4) {
        case 0: // any finite double, denormals included
            do {
                v = std::bit_cast<double>(random());
            } while (!std::isfinite(v));
            break;
        case 1: // 16 and 17 digits, as most writers print doubles
            v = std::ldexp(static_cast<double>(random() >> 11),
                           static_cast<int>(random() % 80) - 60);
            break;
        case 2: // ties and near-ties of the 16th digit
            v = static_cast<double>(random() % 100000000000000000ull) / 10.0 + 0.5;
            break;
        default: // short decimals
            v = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) /
                std::pow(10.0, static_cast<int>(random() % 12));
            break;
        }
        const auto end = i % 8 == 3 ? std::to_chars(buffer, buffer + sizeof buffer, v,
                                                    std::chars_format::scientific, 20)
                                    : std::to_chars(buffer, buffer + sizeof buffer, v);
        texts.emplace_back(buffer, end.ptr);
        values.push_back(v);
    }
    const TNumbers numbers(texts);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        TValueText::TNumberText t;
        TValueText::OfNumber(numbers[i], t);
        const double v = numbers[i].Value();
        ASSERT_EQ(t.View(), Text(v)) << texts[i];
        double back = 0;
        std::from_chars(t.Text, t.Text + t.Size, back);
        ASSERT_EQ(t.Exact, Decimal(t.View()) == Decimal(texts[i])) << texts[i];
    }
}

// A text that is its own value text is used as it stands; every other text goes through the
// conversion. Both must give the same value text, and the check must take exactly the texts
// the rule would write the same way in fixed form.
TEST(TValueTextTest, OwnValueTextsAreTakenAsTheyStand) {
    const std::pair<const char*, bool> table[] = {
        {"0", true},
        {"-0", false}, // negative zero shows as "0"
        {"7", true},
        {"-12.5", true},
        {"0.5", true},
        {"0.0001", true},
        {"-0.000123456789012345", true},
        {"0.00001", false}, // 1E-5
        {"0.0000", false},
        {"0.0", false},
        {"1.0", false},
        {"12.50", false},
        {"05", false},
        {"-007", false},
        {"+1", false},
        {"100", true},
        {"999999999999999", true},
        {"1000000000000000", false}, // 1E15
        {"123456789012.345", true},
        {"1234567890123.456", false}, // 16 digits
        {"0.1234567890123456", false},
        {"1e5", false},
        {"1E20", false}, // its own text too, but in scientific form
        {"-", false},
        {"", false},
    };
    std::vector<std::string> texts;
    for (const auto& [text, own] : table) {
        EXPECT_EQ(TValueText::IsOwnValueText(text), own) << text;
        if (*text && std::string_view(text) != "-") {
            texts.push_back(text);
        }
    }
    // Random decimals of every length around the limits, in the forms writers use.
    std::mt19937_64 random(77);
    char buffer[64];
    for (int i = 0; i < 20000; ++i) {
        const double v =
            static_cast<double>(static_cast<std::int64_t>(random() % 20000001) - 10000000) *
            std::pow(10.0, static_cast<int>(random() % 26) - 14);
        const int digits = static_cast<int>(random() % 18) + 1;
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, v,
                          i % 2 ? std::chars_format::fixed : std::chars_format::general,
                          i % 2 ? digits % 8 : digits);
        texts.emplace_back(buffer, end.ptr);
    }
    const TNumbers numbers(texts);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        const std::string formatted = Text(numbers[i].Value());
        TValueText::TNumberText scratch;
        const std::string_view value = TValueText::Of(&numbers[i], scratch);
        ASSERT_EQ(value, formatted) << text;
        double back = 0;
        std::from_chars(value.data(), value.data() + value.size(), back);
        ASSERT_EQ(scratch.Exact, Decimal(value) == Decimal(text)) << text;
        const bool own = TValueText::IsOwnValueText(text);
        ASSERT_EQ(numbers[i].HasPlainText(), own) << "the parser tells the same: " << text;
        ASSERT_EQ(own, formatted == text && text.find('E') == std::string::npos &&
                           text.find('e') == std::string::npos)
            << text;
        if (own) {
            ASSERT_EQ(value.data(), numbers[i].Text().data()) << "taken as it stands: " << text;
        }
    }
}

// Texts of more than 15 digits are rounded from their own digits unless the rest is near a
// half; around the limits of that rule, with carries, and far from 1, the result must still be
// what the double gives.
TEST(TValueTextTest, LongTextsRoundAsTheirDouble) {
    const std::vector<std::string> texts = {
        "9.9999999999999999",
        "99999999999999999",
        "-0.99999999999999994",
        "1.00000000000000049",
        "1.00000000000000051",
        "1.000000000000003799",
        "1.000000000000003801",
        "1.000000000000006199",
        "1.000000000000006201",
        "1.0000000000000050000",
        "1.00000000000000500001",
        "123456789012345.5",
        "123456789012344.5",
        "0.30000000000000004",
        "-65.61361699999996",
        "1.7976931348623157e308",
        "2.2250738585072014e-308",
        "4.9406564584124654e-324",
        "1234567890123456789012345678901234567890",
        "0.000123456789012345678",
        "1.23456789012345678e-30",
        "9.87654321098765432e30",
        "12345678901234567e5",
        // Halves of the 15th digit that are also halfway between two doubles (ties to even
        // on the binary value, then on the decimal one), and their neighbours.
        "9007199254740993",
        "9007199254740995",
        "9007199254740997",
        "-9007199254741005",
        "18014398509481990",
        "18014398509481995",
        "0.33333333333333335",
        "-65.613616999999977",
        // Integers up to 10^19, beyond 2^63 too, with halves and carries.
        "9223372036854775807",
        "9223372036854775808",
        "-9999999999999999999",
        "9999999999999995000",
        "999999999999999500",
        "123456789012345650",
        "1234567890123456.5e3",
    };
    const TNumbers numbers(texts);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        TValueText::TNumberText t;
        TValueText::OfNumber(numbers[i], t);
        const double v = numbers[i].Value();
        EXPECT_EQ(t.View(), Text(v));
        double back = 0;
        std::from_chars(t.Text, t.Text + t.Size, back);
        EXPECT_EQ(t.Exact, Decimal(t.View()) == Decimal(texts[i]));
    }
}

TEST(TValueTextTest, OriginalNumberIsValidJSONWithTheSameValue) {
    const std::pair<const char*, const char*> table[] = {
        {"12345678901234567", "12345678901234567"},
        {"+12345678901234567", "12345678901234567"},
        {"0012345678901234567", "12345678901234567"},
        {"-0012345678901234567", "-12345678901234567"},
        {"-0", "-0"},
        {"00.30000000000000004", "0.30000000000000004"},
        {"1e400", "1e400"},
    };
    std::vector<std::string> texts;
    for (const auto& row : table) {
        texts.push_back(row.first);
    }
    const TNumbers numbers(texts);
    std::string scratch;
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(TValueText::OriginalNumber(numbers[i], scratch), table[i].second);
    }
}

TEST(TValueTextTest, OtherValues) {
    const TJSONroot root = TJSON::ParseText(R"({"s":"a\tb","t":true,"f":false,"n":null,
                                                "l":[1],"o":{}})");
    ASSERT_TRUE(root);
    const auto* object = static_cast<const TJSONobject*>(root.get());
    const char* expected[] = {"a\tb", "True", "False", "null", "null", "null"};
    TValueText::TNumberText number;
    for (int i = 0; i < object->Count(); ++i) {
        EXPECT_EQ(TValueText::Of(object->GetFieldByIndex(i), number), expected[i]);
    }
    EXPECT_EQ(TValueText::Of(nullptr, number), "null");
}

TEST(TAnsiCodePageTest, Windows1252) {
    const std::pair<char32_t, int> table[] = {
        {U'A', 0x41},   {0x7F, 0x7F},   {0x20AC, 0x80}, {0x201A, 0x82},
        {0x0178, 0x9F}, {0x0081, 0x81}, {0x009D, 0x9D}, {0x00A0, 0xA0},
        {0x00E9, 0xE9}, {0x00FF, 0xFF}, {0x0080, -1},   {0x0099, -1},
        {0x0100, -1},   {0x0105, -1},   {0x1F600, -1},  {0xD800, -1},
    };
    for (const auto& [code, byte] : table) {
        EXPECT_EQ(TAnsiCodePage::FromUnicode(code), byte)
            << std::hex << static_cast<std::uint32_t>(code);
    }
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(
            TAnsiCodePage::FromUnicode(TAnsiCodePage::ToUnicode(static_cast<unsigned char>(b))), b);
    }
}

} // namespace

// Every number's value text is the exact 15-digit rounding of its value, through the quick
// paths from the text and through the double alike (NumberProof.h; the benchmark runs the same
// check over many millions of numbers).
TEST(TValueTextTest, ValueTextsAreTheExactRoundingOfTheirNumber) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizer builds run the same cases, fewer of them, in about the same time.
    constexpr std::uint64_t kCount = 50000;
#else
    constexpr std::uint64_t kCount = 300000;
#endif
    std::vector<std::string> failures;
    const std::uint64_t checked = numberproof::Check(20240611, kCount, failures);
    EXPECT_EQ(checked, kCount);
    for (const std::string& failure : failures) {
        ADD_FAILURE() << failure;
    }
}
