// Feeds arbitrary bytes to the parser. Besides the sanitizers' checks it holds the parser to a
// few rules: both entry points agree (also on why and where a text is refused), every member is
// found by its name, and strings give back their code units.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/TJSON.h"
#include "json/TJSONlist.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobject.h"
#include "json/TJSONstring.h"
#include "json/TJSONtext.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Walks the tree, checks it and appends a plain text of it to `out`.
void Walk(const TJSONbase* value, std::string& out) {
    Require(value != nullptr);
    out += static_cast<char>('0' + value->Kind());
    switch (value->Kind()) {
    case jsNumber: {
        const auto* number = static_cast<const TJSONnumber*>(value);
        out += number->Text();
        Require(!number->Text().empty());
        break;
    }
    case jsString: {
        const std::string_view text = static_cast<const TJSONstring*>(value)->Text();
        Require(TJSONtext::FromUTF16(TJSONtext::ToUTF16(text)) == text);
        out += text;
        break;
    }
    case jsList:
        for (const TJSONbase* child : static_cast<const TJSONlist*>(value)->Items()) {
            Walk(child, out);
        }
        out += ']';
        break;
    case jsObject: {
        const auto* object = static_cast<const TJSONobject*>(value);
        for (std::int32_t i = 0; i < object->Count(); ++i) {
            const std::string_view name = object->GetNameOf(i);
            const std::int32_t found = object->IndexOfName(name);
            Require(found >= 0 && found <= i && object->GetNameOf(found) == name);
            out += name;
            out += ':';
            Walk(object->GetFieldByIndex(i), out);
        }
        out += '}';
        break;
    }
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parsing straight over the fuzzer's buffer lets the sanitizer see any read past its end.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TJSONParseError copiedError;
    TJSONParseError ownedError;
    const TJSONroot copied = TJSON::ParseText(text, &copiedError);
    const TJSONroot owned = TJSON::ParseOwnedText(std::string(text), &ownedError);
    Require(!copied == !owned);
    // A rejection always says why, at a place inside the text, the same way for both.
    Require(!copied == bool(copiedError));
    Require(copiedError.Kind == ownedError.Kind && copiedError.Offset == ownedError.Offset);
    Require(copiedError.Offset <= size && (copied || copiedError.Line >= 1));
    if (copied) {
        std::string a;
        std::string b;
        Walk(copied.get(), a);
        Walk(owned.get(), b);
        Require(a == b);
    }
    return 0;
}
