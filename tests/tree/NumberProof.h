#pragma once

// The check that a loaded number's value text is what rounding its value to 15 significant
// digits gives (ties to even on the exact binary value), laid out by the value-text rule, and
// that Exact says whether that text is the same decimal as the number's own text. The
// reference is independent of the code under test: the C library's strtod/strtold for the
// value and its exact "%.14e" for the rounding (cross-checked against std::to_chars, a separate
// implementation), a layout and a decimal comparison of its own. The texts are random and
// adversarial: every binary exponent, subnormals, halves and near-halves at the 15th digit in
// decimal and in the exact binary value, integers around 2^53, powers of ten, the points where
// the fixed form turns scientific, zeros of both signs, leading zeros, "+" and exponents.
//
// The test program runs a bounded number of cases; the benchmark runs many millions.

#include "tree/TNodeStore.h"
#include "tree/TStoreParser.h"
#include "tree/TValueText.h"
#include "json/TJSON.h"
#include "json/TJSONcustomlist.h"
#include "json/TJSONnumber.h"
#include "json/TJSONnumberScan.h"
#include "json/TJSONobject.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace numberproof {

// splitmix64: the same cases on every machine.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : FState(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

private:
    std::uint64_t FState;
};

// `count` random digits, the first not zero when `lead`.
inline std::string Digits(TRandom& random, int count, bool lead = true) {
    std::string digits;
    for (int i = 0; i < count; ++i) {
        digits +=
            static_cast<char>('0' + ((i == 0 && lead) ? 1 + random.Below(9) : random.Below(10)));
    }
    return digits;
}

// digits with the point after `point` of them (0: "0.digits"), then "e<exponent>" unless 0.
inline std::string Place(std::string_view digits, int point, int exponent, bool negative) {
    std::string text = negative ? "-" : "";
    if (point <= 0) {
        text += "0.";
        text += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        text += digits;
    } else {
        text += digits.substr(0, static_cast<std::size_t>(point));
        text += '.';
        text += digits.substr(static_cast<std::size_t>(point));
    }
    if (exponent != 0) {
        text += 'e';
        text += std::to_string(exponent);
    }
    return text;
}

// A double of any binary exponent (subnormals included), finite.
inline double AnyDouble(TRandom& random) {
    for (;;) {
        const double value = std::bit_cast<double>(random.Next());
        if (std::isfinite(value)) {
            return value;
        }
    }
}

inline std::string Printed(double value, const char* format, int precision) {
    char buffer[400];
    const int size = std::snprintf(buffer, sizeof buffer, format, precision, value);
    return std::string(buffer, static_cast<std::size_t>(size));
}

// The i-th case of the sequence.
inline std::string Case(TRandom& random, std::uint64_t i) {
    const bool negative = random.Below(2) == 0;
    switch (i % 14) {
    case 0: // any double as the shortest text that reads back
    case 1: {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, AnyDouble(random));
        return std::string(buffer, end.ptr);
    }
    case 2: // any double with 16 to 20 digits, as most writers print them
        return Printed(AnyDouble(random), "%.*g", 16 + static_cast<int>(random.Below(5)));
    case 3: { // a double near the decimal half of its 15th digit: the exact binary value
        // printed in full and cut at 17 to 40 digits, in the scientific or the fixed form
        const std::string head = Digits(random, 15);
        const bool fixed = random.Below(2) == 0;
        const int exponent = fixed ? static_cast<int>(random.Below(19)) - 4
                                   : static_cast<int>(random.Below(600)) - 300;
        const double value = std::strtod(
            Place(head + "5" + Digits(random, 2, false), 1, exponent, negative).c_str(), nullptr);
        // Half of them with at most 19 digits, as writers print doubles, where the digits
        // after the 15th are all known and the double alone decides.
        const int digits = 16 + static_cast<int>(random.Below(random.Below(2) ? 4 : 24));
        return fixed ? Printed(value, "%.*f", std::max(1, digits - 1 - exponent))
                     : Printed(value, "%.*e", digits);
    }
    case 4: { // decimal halves and near-halves at the 15th digit, every decimal exponent
        std::string digits = Digits(random, 15);
        switch (random.Below(5)) {
        case 0:
            digits += "5";
            break;
        case 1:
            digits += "5" + std::string(random.Below(20), '0') + "1";
            break;
        case 2:
            digits += "4" + std::string(1 + random.Below(20), '9');
            break;
        case 3:
            digits += "5" + std::string(random.Below(6), '0');
            break;
        default:
            digits += Digits(random, 1 + static_cast<int>(random.Below(6)), false);
            break;
        }
        const int point = static_cast<int>(random.Below(40)) - 10;
        return Place(digits, point, static_cast<int>(random.Below(640)) - 320, negative);
    }
    case 5: { // integers of 16 digits around 2^53, whose doubles are exact below it
        const std::uint64_t base = 9007199254740992ull;
        if (random.Below(3) == 0) {
            // A half of the 15th digit that is itself halfway between two doubles:
            // (10 h + 5) x 10^j from 2^(53 + j) on, where the doubles lie 2^(j + 1) apart (16
            // and 17 digits).
            const int j = static_cast<int>(random.Below(2));
            const std::uint64_t scale = j == 0 ? 10 : 100;
            const std::uint64_t low = (base << j) / scale + 1;
            const std::uint64_t high =
                std::min((base << (j + 1)) / scale, std::uint64_t{999999999999999});
            const std::uint64_t half = (low + random.Below(high - low)) * scale + scale / 2;
            return (negative ? "-" : "") + std::to_string(half);
        }
        if (random.Below(2) == 0) {
            // Digits past the half of the 15th digit whose double lies before it, or the other
            // way round: an integer of 16 to 19 digits between the half M and the midpoint from
            // the double next to M on the other side.
            const int digits = 16 + static_cast<int>(random.Below(4));
            const std::uint64_t head = 100000000000000ull + random.Below(900000000000000ull);
            std::uint64_t half = head * 10 + 5;
            for (int i = 16; i < digits; ++i) {
                half *= 10;
            }
            const bool below = random.Below(2) == 0;
            const double toward = below ? 0.0 : HUGE_VAL;
            double d = static_cast<double>(half);
            while (below ? static_cast<std::uint64_t>(d) >= half
                         : static_cast<std::uint64_t>(d) <= half) {
                d = std::nextafter(d, toward);
            }
            const auto at = static_cast<std::uint64_t>(d);
            const auto next = static_cast<std::uint64_t>(std::nextafter(d, below ? HUGE_VAL : 0.0));
            const std::uint64_t mid = at / 2 + next / 2; // both even: doubles from 2^53 on
            const std::uint64_t room =
                below ? (mid > half ? mid - half : 0) : (half > mid ? half - mid : 0);
            const std::uint64_t number = room < 2 ? half
                                                  : (below ? half + 1 + random.Below(room - 1)
                                                           : half - 1 - random.Below(room - 1));
            return (negative ? "-" : "") + std::to_string(number);
        }
        if (random.Below(2) == 0) {
            // A half of the 15th digit that is a double (16 digits from 2^(53 - i) on, the
            // doubles 2^(1 - i) apart), and the number halfway to the double below or above.
            const int i = 1 + static_cast<int>(random.Below(2));
            const std::uint64_t low = (base >> i) / 10 + 1;
            const std::uint64_t high = (base >> (i - 1)) / 10;
            const std::uint64_t half = (low + random.Below(high - low)) * 10 + 5;
            const bool above = random.Below(2) == 0;
            static const char* const fractions[2][2] = {{".5", ".5"}, {".75", ".25"}};
            return (negative ? "-" : "") + std::to_string(above ? half : half - 1) +
                   fractions[i - 1][above ? 1 : 0];
        }
        const std::uint64_t value = random.Below(2)
                                        ? base - 2000 + random.Below(4000)
                                        : 1000000000000000ull + random.Below(8007199254740992ull);
        std::string text = (negative ? "-" : "") + std::to_string(value);
        if (random.Below(4) == 0) {
            text += ".000";
        }
        return text;
    }
    case 6: { // powers of ten and their neighbours, as written and as doubles
        const int k = static_cast<int>(random.Below(660)) - 330;
        switch (random.Below(4)) {
        case 0:
            return std::string(negative ? "-" : "") + "1e" + std::to_string(k);
        case 1:
            return Place("9999999999999995" + Digits(random, 3, false), 1, k, negative);
        case 2:
            return Place("1000000000000000" + Digits(random, 3, false), 1, k, negative);
        default:
            // 10^k as a double, subnormal ones included.
            return Printed(std::pow(10.0, k % 308), "%.*e", 16 + static_cast<int>(random.Below(8)));
        }
    }
    case 7: { // where the fixed form turns scientific: 1E15 and 0.0001
        const std::string digits = (random.Below(2) ? "9999999999999" : "1000000000000") +
                                   Digits(random, 2 + static_cast<int>(random.Below(6)), false);
        if (random.Below(2) == 0) {
            return Place(digits, 15 + static_cast<int>(random.Below(2)), 0, negative);
        }
        return std::string(negative ? "-" : "") + "0." + std::string(3 + random.Below(2), '0') +
               digits;
    }
    case 8: { // subnormals and the edges of the range, in decimal
        const int digits = 1 + static_cast<int>(random.Below(20));
        const int exponent = random.Below(2) ? -330 + static_cast<int>(random.Below(30))
                                             : 300 + static_cast<int>(random.Below(12));
        return Place(Digits(random, digits), 1, exponent, negative);
    }
    case 9: { // zeros
        static const char* const zeros[] = {"0",     "-0",  "0.0", "-0.000",  "0e5",
                                            "-0E-7", "000", "+0",  "0.0e400", "-0e-400"};
        return zeros[random.Below(std::size(zeros))];
    }
    case 10: { // "+", leading zeros and exponents that cancel the point
        std::string digits = Digits(random, 1 + static_cast<int>(random.Below(22)));
        const int point = static_cast<int>(random.Below(digits.size() + 1));
        std::string text = std::string(random.Below(2) ? "+" : "") +
                           std::string(random.Below(3), '0') + Place(digits, point, 0, false);
        text += random.Below(2) ? "E+" : "e-";
        text += std::to_string(random.Below(25));
        return text;
    }
    case 11: { // short decimals in every place
        const int point = static_cast<int>(random.Below(30)) - 10;
        return Place(Digits(random, 1 + static_cast<int>(random.Below(15))), point, 0, negative);
    }
    case 12: { // long decimals in every place
        const int point = static_cast<int>(random.Below(40)) - 10;
        return Place(Digits(random, 16 + static_cast<int>(random.Below(30))), point, 0, negative);
    }
    default: { // beyond double, inside long double
        const int exponent = random.Below(2) ? 309 + static_cast<int>(random.Below(4000))
                                             : -4900 + static_cast<int>(random.Below(4500));
        return Place(Digits(random, 1 + static_cast<int>(random.Below(20))), 1, exponent, negative);
    }
    }
}

// "sign digits e exponent" with the digits stripped of zeros at both ends (zero keeps its
// sign only): equal for equal decimals.
inline std::string Decimal(std::string_view text) {
    std::string sign = "+";
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        sign = text[0] == '-' ? "-" : "+";
        text.remove_prefix(1);
    }
    long long exponent = 0;
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        exponent = std::stoll(std::string(text.substr(e + 1)));
        text = text.substr(0, e);
    }
    std::string digits(text);
    const std::size_t dot = digits.find('.');
    if (dot != std::string::npos) {
        exponent -= static_cast<long long>(digits.size() - dot - 1);
        digits.erase(dot, 1);
    }
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty()) {
        return sign + "0";
    }
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    return sign + digits + "e" + std::to_string(exponent);
}

// The value-text layout of "[-]d.dddddddddddddde[+-]x" (the C library's %.14e).
inline std::string Layout(const std::string& scientific) {
    std::string_view text = scientific;
    const bool negative = text[0] == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    if (digits == "0") {
        return "0";
    }
    const int point = exponent + 1; // 0.digits x 10^point
    const int n = static_cast<int>(digits.size());
    std::string out = negative ? "-" : "";
    if (point >= -3 && point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point > 0 && point <= 15) {
        if (n <= point) {
            out += digits + std::string(static_cast<std::size_t>(point - n), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
                   digits.substr(static_cast<std::size_t>(point));
        }
    } else {
        out += digits.substr(0, 1);
        if (n > 1) {
            out += "." + digits.substr(1);
        }
        out += "E" + std::to_string(point - 1);
    }
    return out;
}

struct TExpected {
    std::string Value;
    bool Exact;
    std::string Failure; // the two references disagree: neither can be trusted there
};

// What the value-text rule gives for a number text, from the references alone.
inline TExpected Expected(const std::string& text) {
    TExpected expected;
    const double value = std::strtod(text.c_str(), nullptr);
    const bool nonZero = Decimal(text).substr(1) != "0";
    std::string scientific;
    if (std::isinf(value) || (value == 0 && nonZero)) {
        // Beyond double: the number is read at long double precision.
        char buffer[64];
        const long double wide = std::strtold(text.c_str(), nullptr);
        scientific = std::string(
            buffer, static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%.14Le", wide)));
    } else {
        scientific = Printed(value, "%.*e", 14);
        char buffer[64];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
        std::string other(buffer, end.ptr);
        // to_chars writes at least two exponent digits, as printf does.
        if (other != scientific) {
            expected.Failure = "printf " + scientific + " and to_chars " + other + " differ";
        }
    }
    expected.Value = Layout(scientific);
    expected.Exact = Decimal(expected.Value) == Decimal(text);
    return expected;
}

// Checks `count` cases from `seed` through every entry point: the text alone, the parsed number
// with the parser's own plain mark, a scan of the text alone and one within the document (the
// quick path of a scan with more text behind it), and the node a load of the document makes,
// with the original text it keeps; gives the count checked and writes the first disagreements
// (at most `report` of them) to `failures`.
inline std::uint64_t Check(std::uint64_t seed, std::uint64_t count,
                           std::vector<std::string>& failures, std::size_t report = 20) {
    TRandom random(seed);
    constexpr std::uint64_t kBatch = 1u << 16;
    std::uint64_t checked = 0;
    std::vector<std::string> texts;
    for (std::uint64_t start = 0; start < count; start += kBatch) {
        texts.clear();
        std::string doc = "{\"v\":[";
        for (std::uint64_t i = start; i < count && i < start + kBatch; ++i) {
            texts.push_back(Case(random, i));
            doc += (i == start ? "" : ",") + texts.back();
        }
        doc += "]}";
        const TJSONroot root = TJSON::ParseText(doc);
        if (!root) {
            for (const std::string& text : texts) {
                if (!TJSON::ParseText("[" + text + "]") && failures.size() < report) {
                    failures.push_back(text + ": does not parse");
                }
            }
            return checked;
        }
        const auto* list = static_cast<const TJSONcustomlist*>(
            static_cast<const TJSONobject*>(root.get())->GetFieldByIndex(0));
        TNodeStore store;
        TJSONParseError error;
        if (!TStoreParser::Parse(doc.data(), doc.data() + doc.size(), store, error)) {
            failures.push_back("the load of a document that parses fails");
            return checked;
        }
        TNodeId node = store.FirstChild(store.First());
        const char* inDocument = doc.data() + 6; // after {"v":[
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string& text = texts[i];
            const TExpected expected = Expected(text);
            TValueText::TNumberText fromText;
            const std::string_view value = TValueText::OfNumberText(text, fromText);
            TValueText::TNumberText fromNumber;
            TValueText::OfNumber(*static_cast<const TJSONnumber*>(list->Items()[i]), fromNumber);
            TJSONnumberScan scan;
            TValueText::TNumberText fromScan;
            std::string_view scanned;
            if (scan.Read(text.data(), text.data() + text.size())) {
                scanned = TValueText::OfNumber(scan, fromScan);
            }
            std::string failure = expected.Failure;
            if (failure.empty() && (value != expected.Value || fromText.Exact != expected.Exact)) {
                failure = "gives " + std::string(value) + (fromText.Exact ? " exact" : " inexact");
            }
            if (failure.empty() &&
                (fromNumber.View() != expected.Value || fromNumber.Exact != expected.Exact)) {
                failure = "the parsed number gives " + std::string(fromNumber.View()) +
                          (fromNumber.Exact ? " exact" : " inexact");
            }
            if (failure.empty() &&
                (scan.End != text.data() + text.size() || scanned != expected.Value ||
                 fromScan.Exact != expected.Exact)) {
                failure = "the scanned number gives " + std::string(scanned) +
                          (fromScan.Exact ? " exact" : " inexact");
            }
            TJSONnumberScan within;
            TValueText::TNumberText fromWithin;
            std::string_view scannedWithin;
            const char* const written = inDocument;
            inDocument += text.size() + 1; // and the comma
            if (within.Read(written, doc.data() + doc.size())) {
                scannedWithin = TValueText::OfNumber(within, fromWithin);
            }
            if (failure.empty() &&
                (within.End != written + text.size() || scannedWithin != expected.Value ||
                 fromWithin.Exact != expected.Exact)) {
                failure = "the number scanned in the document gives " + std::string(scannedWithin) +
                          (fromWithin.Exact ? " exact" : " inexact");
            }
            std::string scratch;
            const std::string_view original =
                expected.Exact ? std::string_view{} : TValueText::OriginalNumberText(text, scratch);
            if (failure.empty() && (node == kNoNode || store.Value(node) != expected.Value ||
                                    store.OriginalNumber(node) != original)) {
                failure = node == kNoNode
                              ? std::string("the load gives no node")
                              : "the load gives " + std::string(store.Value(node)) +
                                    " with the original " + std::string(store.OriginalNumber(node));
            }
            node = node == kNoNode ? kNoNode : store.NextSibling(node);
            if (!failure.empty() && failures.size() < report) {
                failures.push_back(text + ": " + failure + "; expected " + expected.Value +
                                   (expected.Exact ? " exact" : " inexact"));
            }
            ++checked;
        }
    }
    return checked;
}

} // namespace numberproof
