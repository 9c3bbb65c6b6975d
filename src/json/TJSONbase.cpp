/*
 * Supplies the defaults of a value with no content or children, and the one delete that serves
 * heap and arena values alike.
 */
#include "json/TJSONbase.h"

#include "json/TJSONarena.h"
#include "json/TJSONvariant.h"

std::string_view TJSONValueKindName(TJSONValueKind kind) noexcept {
    // Indexed by the kind's number, so the order must match the enumerators.
    static constexpr std::string_view names[] = {"jsBase", "jsNumber", "jsString", "jsBoolean",
                                                 "jsNull", "jsList",   "jsObject"};
    return kind <= jsObject ? names[kind] : std::string_view();
}

TJSONbase::~TJSONbase() = default;

TJSONvariant TJSONbase::GetValue() const {
    return {};
}

void TJSONbase::SetValue(const TJSONvariant&) {}

TJSONbase* TJSONbase::GetChild(std::int32_t) const {
    return nullptr;
}

bool TJSONbase::SetChild(std::int32_t, TJSONbase*) {
    return false;
}

std::int32_t TJSONbase::GetCount() const {
    return 0;
}

TJSONbase* TJSONbase::GetField(const TJSONvariant&) {
    return this;
}

void TJSONbase::operator delete(TJSONbase* value, std::destroying_delete_t) noexcept {
    if (!value) {
        return;
    }
    if (value->InArena()) {
        TJSONarena::Of(value)->Release(value);
        return;
    }
    // A destroying delete receives the object still alive, so the destructor has to be called
    // here; being virtual, it runs the derived class's.
    value->~TJSONbase();
    ::operator delete(value);
}
