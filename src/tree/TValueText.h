#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TJSONbase;
class TJSONnumber;
class TJSONnumberScan;

// The text a node shows for a JSON value.
//
// Numbers: rounded to 15 significant digits (ties to even on the exact binary value), trailing
// zeros dropped, "." as the decimal separator and no grouping. With the value written as
// 0.d1d2...dn x 10^e, e from -3 to 15 gives the fixed form (0.0001, 12.5, 100), anything else
// the scientific form d1.d2...dnE<e-1> (1E-5, 1E15, -2.5E-7, 1.23456789012346E17). Zero, also
// negative zero, is "0". Strings: the decoded text itself. Booleans: "True" / "False". Null,
// arrays and objects: "null".
class TValueText {
public:
    // Room for any number text, long double exponents included.
    static constexpr std::size_t kMaxNumber = 32;

    // Writes the number text of `value` into `out` (kMaxNumber bytes) and gives its length.
    // Infinities and NaN, which no parsed document holds as such, give "INF", "-INF", "NAN".
    static std::size_t FormatNumber(double value, char* out) noexcept;
    static std::size_t FormatNumber(long double value, char* out) noexcept;
    static std::string Number(double value);

    // The number text of a parsed number, and whether that text denotes exactly the same
    // decimal number as the text the number was read from (the same digits once normalised, the
    // same sign of zero). When it does not (more digits than 15, -0, 1e-5000), `Exact` is false
    // and the writer writes the number's own text (OriginalNumber) instead.
    struct TNumberText {
        char Text[kMaxNumber];
        unsigned char Size = 0;
        bool Exact = true;
        std::string_view View() const noexcept { return {Text, Size}; }
    };
    static void OfNumber(const TJSONnumber& number, TNumberText& out) noexcept;
    // The same from a number text of the JSON grammar alone (TJSONnumberScan read it: a "+"
    // and leading zeros allowed), for a reader that keeps no TJSONnumber: gives the value text,
    // which is `text` itself when that is its own value text (IsOwnValueText) and otherwise
    // lies in `out`, and sets out.Exact. Any thread; no allocation.
    static std::string_view OfNumberText(std::string_view text, TNumberText& out) noexcept;
    // The same when the reader knows already whether the text is its own value text
    // (TJSONnumberScan::Plain), which saves looking at it twice.
    static std::string_view OfNumberText(std::string_view text, bool plain,
                                         TNumberText& out) noexcept {
        if (plain) {
            out.Exact = true;
            return text;
        }
        ConvertText(text, out);
        return out.View();
    }
    // The same for the number a scan has just read, whose parts it has found already: the
    // quickest way for a parser. The text is [scan.Begin, scan.End).
    static std::string_view OfNumber(const TJSONnumberScan& scan, TNumberText& out) noexcept;

    // True when a number text of the JSON grammar is its own value text, so it can be used as
    // it stands: an integer or decimal of at most 15 significant digits in the fixed-form range
    // (below 1E15, and from 0.0001 on), with no "+", no superfluous leading zero, no trailing
    // zero after the "." and no exponent ("-0" is not: it shows as "0"). Such a text always
    // gives its double back. Most numbers in real documents (identifiers, prices, coordinates)
    // are written this way. The parser marks such numbers as it reads them
    // (TJSONnumber::HasPlainText), and OfNumber and Of take their text as it stands.
    static bool IsOwnValueText(std::string_view text) noexcept;

    // The number's text as read, fit for writing back as JSON: a leading "+" and superfluous
    // leading zeros are left out (the value is the same); empty when there is no text. The
    // result points into the document or, when it had to be rebuilt, into `scratch`.
    static std::string_view OriginalNumber(const TJSONnumber& number, std::string& scratch);
    static std::string_view OriginalNumberText(std::string_view text, std::string& scratch);

    // The value text of any parsed value (a number's goes into `number`, which must outlive the
    // result, unless the number's own text is its value text: then that is given). Nil gives
    // "null".
    static std::string_view Of(const TJSONbase* value, TNumberText& number) noexcept;

    static std::string_view Boolean(bool value) noexcept { return value ? "True" : "False"; }
    static constexpr std::string_view kNull = "null";

private:
    // OfNumber for a number that is not its own value text.
    static void Convert(const TJSONnumber& number, TNumberText& out) noexcept;
    static void ConvertText(std::string_view text, TNumberText& out) noexcept;
    // ConvertText through the double, where the digits alone do not decide.
    static void ConvertByDouble(std::string_view text, TNumberText& out) noexcept;
    // The value text of a double (Exact: false only where its shortest digits are more than 15).
    static void ConvertDouble(double value, TNumberText& out) noexcept;
};
