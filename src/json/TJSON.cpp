#include "json/TJSON.h"

#include "json/TJSONarena.h"
#include "json/TJSONparser.h"

namespace {

void Report(TJSONParseError* error, TJSONErrorKind kind) noexcept {
    if (error) {
        *error = TJSONParseError{};
        error->Set(kind, 0);
        error->Line = 1;
        error->Column = 1;
    }
}

// Parses the text the arena refers to (or `text`, copied from); releases the arena on failure.
TJSONroot ParseInto(TJSONarena* arena, std::string_view text, bool borrow,
                    TJSONParseError* error) noexcept {
    TJSONbase* root = nullptr;
    try {
        root = TJSONparser::Parse(text.data(), text.data() + text.size(), arena, borrow, error);
        if (!root && error) {
            error->Locate(text); // before the arena goes: it may hold the text
        }
    } catch (...) {
        // Out of memory: everything built so far goes with the arena.
        root = nullptr;
        Report(error, TJSONErrorKind::OutOfMemory);
    }
    if (!root) {
        TJSONarena::Destroy(arena);
        return nullptr;
    }
    arena->SetRoot(root);
    return TJSONroot(root);
}

TJSONarena* NewArena(TJSONParseError* error) noexcept {
    try {
        return TJSONarena::Create();
    } catch (...) {
        Report(error, TJSONErrorKind::OutOfMemory);
        return nullptr;
    }
}

} // namespace

TJSONroot TJSON::ParseText(std::string_view text, TJSONParseError* error) noexcept {
    if (text.empty()) {
        Report(error, TJSONErrorKind::Empty);
        return nullptr;
    }
    TJSONarena* arena = NewArena(error);
    return arena ? ParseInto(arena, text, false, error) : nullptr;
}

TJSONroot TJSON::ParseOwnedText(std::string&& text, TJSONParseError* error) noexcept {
    if (text.empty()) {
        Report(error, TJSONErrorKind::Empty);
        return nullptr;
    }
    TJSONarena* arena = NewArena(error);
    if (!arena) {
        return nullptr;
    }
    std::string& kept = arena->OwnedText();
    kept = std::move(text);
    return ParseInto(arena, kept, true, error);
}
