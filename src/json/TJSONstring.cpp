/*
 * Keeps a string's bytes either on the heap, freed by the string itself, or in the arena of the
 * document it was parsed with. The fOwnsText flag tells the two apart.
 */
#include "json/TJSONstring.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "json/TJSONarena.h"
#include "json/TJSONtext.h"
#include "json/TJSONvariant.h"

TJSONstring::TJSONstring(std::string_view text) : TJSONbase(jsString) {
    SetText(text);
}

TJSONstring::~TJSONstring() {
    if (FFlags & fOwnsText) {
        delete[] FText;
    }
}

TJSONvariant TJSONstring::GetValue() const {
    return Text();
}

void TJSONstring::SetValue(const TJSONvariant& value) {
    SetText(value.ToText());
}

std::u16string TJSONstring::Utf16() const {
    return TJSONtext::ToUTF16(Text());
}

void TJSONstring::SetText(std::string_view text) {
    // The length is kept in 32 bits; a longer text is refused before anything changes.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JSON string too long");
    }
    char* copy = nullptr;
    if (!text.empty()) {
        // A parsed string takes the new text from its document, so nothing outlives it.
        copy = InArena() ? TJSONarena::Of(this)->AllocateText(text.size()) : new char[text.size()];
        std::memcpy(copy, text.data(), text.size());
    }
    // Freed only after the copy is made, so `text` may be a view of this string's own bytes, and a
    // failed allocation leaves the old text in place.
    if (FFlags & fOwnsText) {
        delete[] FText;
    }
    FText = copy;
    FAux = static_cast<std::uint32_t>(text.size());
    if (InArena()) {
        FFlags &= static_cast<std::uint8_t>(~fOwnsText);
    } else {
        FFlags |= fOwnsText;
    }
}
