#include "json/TJSON.h"

#include "json/TJSONarena.h"
#include "json/TJSONparser.h"

namespace {

// Parses the text the arena refers to (or `text`, copied from); releases the arena on failure.
TJSONroot ParseInto(TJSONarena* arena, std::string_view text, bool borrow) noexcept {
    TJSONbase* root = nullptr;
    try {
        root = TJSONparser::Parse(text.data(), text.data() + text.size(), arena, borrow);
    } catch (...) {
        root = nullptr; // out of memory: everything built so far goes with the arena
    }
    if (!root) {
        TJSONarena::Destroy(arena);
        return nullptr;
    }
    arena->SetRoot(root);
    return TJSONroot(root);
}

} // namespace

TJSONroot TJSON::ParseText(std::string_view text) noexcept {
    if (text.empty()) {
        return nullptr;
    }
    TJSONarena* arena;
    try {
        arena = TJSONarena::Create();
    } catch (...) {
        return nullptr;
    }
    return ParseInto(arena, text, false);
}

TJSONroot TJSON::ParseOwnedText(std::string&& text) noexcept {
    if (text.empty()) {
        return nullptr;
    }
    TJSONarena* arena;
    try {
        arena = TJSONarena::Create();
    } catch (...) {
        return nullptr;
    }
    std::string& kept = arena->OwnedText();
    kept = std::move(text);
    return ParseInto(arena, kept, true);
}
