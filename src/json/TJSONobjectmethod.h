#pragma once

#include <string_view>

#include "json/TJSONbase.h"

// One member of an object: its name (UTF-8, same storage rule as TJSONstring) and its owned
// value. Type code 0; its value as a variant is null.
class TJSONobjectmethod : public TJSONbase {
public:
    TJSONobjectmethod() noexcept : TJSONbase(jsBase, fMember) {}
    // Copies the name and takes `value` (nil allowed); raises std::invalid_argument for a
    // parsed value, which belongs to its document.
    TJSONobjectmethod(std::string_view name, TJSONbase* value);
    ~TJSONobjectmethod() override; // frees the value

    std::string_view MemberName() const noexcept { return {FMemberName, FAux}; }
    TJSONbase* MemberValue() const noexcept { return FMemberValue; }

private:
    friend class TJSONparser;
    friend class TJSONcustomlist;
    TJSONobjectmethod(TArenaTag, const char* name, std::uint32_t size, TJSONbase* value) noexcept
        : TJSONbase(jsBase, fArena | fMember), FMemberName(name), FMemberValue(value) {
        FAux = size;
    }

    const char* FMemberName = nullptr;
    TJSONbase* FMemberValue = nullptr;
};
