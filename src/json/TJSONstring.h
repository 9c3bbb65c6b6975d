#pragma once

#include <string>
#include <string_view>

#include "json/TJSONbase.h"

// A JSON string. Starts empty.
//
// Texts are UTF-8 bytes. A parsed string holds the UTF-16 code units the decoding rules give
// (escape step, then UTF-8 decoding; a string whose bytes are not valid by those rules is
// empty), stored re-encoded: each code unit outside a surrogate pair in its 1-3 byte UTF-8 form
// (so a lone surrogate from a \u escape is its 3-byte form) and each surrogate pair as one 4-byte
// sequence. TJSONtext::ToUTF16 gives back exactly those code units; Utf16() does that here.
class TJSONstring : public TJSONbase {
public:
    TJSONstring() noexcept : TJSONbase(jsString) {}
    explicit TJSONstring(std::string_view text); // copies the text
    ~TJSONstring() override;

    TJSONvariant GetValue() const override;            // a text variant
    void SetValue(const TJSONvariant& value) override; // the variant converted to text
    TJSONValueKind SelfType() const override { return ClassSelfType(); }
    std::string_view SelfTypeName() const override { return ClassSelfTypeName(); }
    static constexpr TJSONValueKind ClassSelfType() noexcept { return jsString; }
    static constexpr std::string_view ClassSelfTypeName() noexcept { return "jsString"; }

    std::string_view Text() const noexcept { return {FText, FAux}; }
    std::u16string Utf16() const;
    void SetText(std::string_view text);

private:
    friend class TJSONparser;
    TJSONstring(TArenaTag, const char* text, std::uint32_t size) noexcept
        : TJSONbase(jsString, fArena), FText(text) {
        FAux = size;
    }

    const char* FText = nullptr;
};
