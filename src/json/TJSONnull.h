/*
 * Marks null by its kind alone: nothing is stored, and GetValue(), SetValue() and the child
 * operations stay the base's defaults, so setting a value has no effect.
 */
#pragma once

#include "json/TJSONbase.h"

// The JSON literal null. Its value is a null variant.
class TJSONnull : public TJSONbase {
public:
    TJSONnull() noexcept : TJSONbase(jsNull) {}

    TJSONValueKind SelfType() const override { return ClassSelfType(); }
    std::string_view SelfTypeName() const override { return ClassSelfTypeName(); }
    static constexpr TJSONValueKind ClassSelfType() noexcept { return jsNull; }
    static constexpr std::string_view ClassSelfTypeName() noexcept { return "jsNull"; }

private:
    friend class TJSONparser;
    explicit TJSONnull(TArenaTag) noexcept : TJSONbase(jsNull, fArena) {}
};
