/*
 * Converts a tree node to another JSON type chosen by menu index, rewriting its value text to
 * suit. ConvertNodeDataType drives it: the index becomes a type code, ConvertedValue works out the
 * new text from the old type and value, and the store is written only where something differs. The
 * other functions are pure: they keep no state, and the menu helpers share one index order.
 */
#include "tree/TTypeConversion.h"

#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <charconv>
#include <system_error>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "true" or "false" in any case, as written in lower case; empty for anything else.
std::string_view BooleanText(std::string_view value) {
    // Folds only the letters of `value`, so `word` must already be in lower case. Blanks are not
    // trimmed: " true" differs in length and fails.
    const auto same = [value](std::string_view word) {
        if (value.size() != word.size()) {
            return false;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            const char c = value[i];
            const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            if (lower != word[i]) {
                return false;
            }
        }
        return true;
    };
    if (same("true")) {
        return "true";
    }
    if (same("false")) {
        return "false";
    }
    return {};
}

} // namespace

std::uint8_t TTypeConversion::GetJSONConvertType(int index) {
    // Entries stand in the order of JSONTypeCaptions; reordering one without the other, or without
    // kImages and MenuIndexes, would convert to a type other than the caption says.
    static constexpr std::uint8_t kTypes[kMenuCount] = {
        TTreeDisplay::jsNull,   TTreeDisplay::jsBoolean, TTreeDisplay::jsNumber,
        TTreeDisplay::jsString, TTreeDisplay::jsList,    TTreeDisplay::jsObject};
    return index >= 0 && index < kMenuCount ? kTypes[index] : std::uint8_t{TTreeDisplay::jsBase};
}

int TTypeConversion::GetImageIndexByNodeType(int index) {
    static constexpr int kImages[kMenuCount] = {
        TTreeDisplay::kImageNull,   TTreeDisplay::kImageBoolean, TTreeDisplay::kImageNumber,
        TTreeDisplay::kImageString, TTreeDisplay::kNoImage,      TTreeDisplay::kNoImage};
    return index >= 0 && index < kMenuCount ? kImages[index] : TTreeDisplay::kNoImage;
}

std::vector<int> TTypeConversion::MenuIndexes(bool hasChildren) {
    return hasChildren ? std::vector<int>{4, 5} : std::vector<int>{0, 1, 2, 3};
}

bool TTypeConversion::ReadsAsNonZeroNumber(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    std::string_view number = text.substr(begin, end - begin);
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    bool nonZero = false;
    // `digits` counts both sides of the point, so ".5" and "5." pass while "." or a lone sign
    // fails. Only these digits set `nonZero`, so "0e5" is still zero.
    for (; i < number.size() && IsDigit(number[i]); ++i, ++digits) {
        nonZero |= number[i] != '0';
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && IsDigit(number[i]); ++i, ++digits) {
            nonZero |= number[i] != '0';
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
            ++i;
        }
        // Marks where the exponent's digits must start; if `i` has not moved past it, as in "1e"
        // or "1e+", the text is refused.
        const std::size_t exponent = i;
        while (i < number.size() && IsDigit(number[i])) {
            ++i;
        }
        if (i == exponent) {
            return false;
        }
    }
    // Leftover characters refuse the text: "12abc" stops at i = 2 of 5.
    if (i != number.size() || !nonZero) {
        return false;
    }
    // The form is right; the value must also fit a double (from_chars takes no leading "+").
    if (number[0] == '+') {
        number.remove_prefix(1);
    }
    double value = 0;
    // "1e400" passes the form check but from_chars reports it out of range, so it does not read.
    const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc() && last == number.data() + number.size() && value != 0;
}

std::string TTypeConversion::ConvertedValue(std::uint8_t oldType, std::string_view value,
                                            std::uint8_t newType) {
    // Must come before the switch: a Number node holding "0.0" keeps that text here, whereas the
    // Number case would give "0".
    if (newType == oldType) {
        return std::string(value);
    }
    switch (newType) {
    case TTreeDisplay::jsNumber:
        // Returns the text as given, surrounding blanks included; the trimming served only the
        // check.
        return ReadsAsNonZeroNumber(value) ? std::string(value) : std::string("0");
    case TTreeDisplay::jsBoolean: {
        const std::string_view boolean = BooleanText(value);
        return std::string(boolean.empty() ? std::string_view("false") : boolean);
    }
    case TTreeDisplay::jsNull:
        return "null";
    default:
        return std::string(value);
    }
}

void TTypeConversion::ConvertNodeDataType(TNodeStore& store, TNodeId node, int index) {
    const std::uint8_t type = GetJSONConvertType(index);
    if (type == TTreeDisplay::jsBase) {
        return;
    }
    const std::uint8_t oldType = store.NodeType(node);
    // Worked out before SetNodeType, from the old type, and held as a string of its own.
    const std::string value = ConvertedValue(oldType, store.Value(node), type);
    if (type != oldType) {
        store.SetNodeType(node, type);
    }
    if (value != store.Value(node)) {
        store.SetValue(node, value);
    }
}
