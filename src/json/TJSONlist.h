#pragma once

#include "json/TJSONcustomlist.h"

// A JSON array: the children are the elements in text order. Its value is a null variant.
class TJSONlist : public TJSONcustomlist {
public:
    TJSONlist() noexcept : TJSONcustomlist(jsList) {}

    TJSONValueKind SelfType() const override { return ClassSelfType(); }
    std::string_view SelfTypeName() const override { return ClassSelfTypeName(); }
    static constexpr TJSONValueKind ClassSelfType() noexcept { return jsList; }
    static constexpr std::string_view ClassSelfTypeName() noexcept { return "jsList"; }

private:
    friend class TJSONparser;
    TJSONlist(TArenaTag tag, TJSONbase** items, std::uint32_t count) noexcept
        : TJSONcustomlist(jsList, tag, items, count) {}
};
