/*
 * Keeps true or false in the base's FAux, so the class needs no field of its own; Value() reads it
 * directly, while GetValue() and SetValue() go through a variant.
 */
#pragma once

#include "json/TJSONbase.h"

// The JSON literals true and false. Starts false.
class TJSONboolean : public TJSONbase {
public:
    TJSONboolean() noexcept : TJSONbase(jsBoolean) {}
    explicit TJSONboolean(bool value) noexcept : TJSONbase(jsBoolean) { FAux = value; }

    TJSONvariant GetValue() const override;            // a Boolean variant
    void SetValue(const TJSONvariant& value) override; // the variant converted to Boolean
    TJSONValueKind SelfType() const override { return ClassSelfType(); }
    std::string_view SelfTypeName() const override { return ClassSelfTypeName(); }
    static constexpr TJSONValueKind ClassSelfType() noexcept { return jsBoolean; }
    static constexpr std::string_view ClassSelfTypeName() noexcept { return "jsBoolean"; }

    bool Value() const noexcept { return FAux != 0; }

private:
    friend class TJSONparser;
    // Setting fArena makes delete hand the value to its arena instead of freeing it.
    TJSONboolean(TArenaTag, bool value) noexcept : TJSONbase(jsBoolean, fArena) { FAux = value; }
};
