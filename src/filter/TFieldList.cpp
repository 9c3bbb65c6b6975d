/*
 * Turns level and name pairs into the map of field keys. The overload taking a store collects the
 * pairs first and then follows the same path.
 */
#include "filter/TFieldList.h"

#include "filter/TFieldPairs.h"

#include <charconv>

std::string TFieldList::FieldKey(int level, std::string_view name) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, level).ptr;
    std::string key;
    key.reserve(static_cast<std::size_t>(end - digits) + 1 + name.size());
    key.append(digits, end);
    key += '.';
    key.append(name);
    return key;
}

std::unique_ptr<TFieldMap> TFieldList::BuildFieldList(const TFieldPairs& pairs) {
    if (!pairs.HasNodes()) {
        return nullptr;
    }
    auto map = std::make_unique<TFieldMap>();
    for (std::size_t i = 0; i < pairs.Size(); ++i) {
        // emplace leaves an existing key alone, so a level and name collected twice still give one
        // entry.
        map->emplace(FieldKey(pairs.Level(i), pairs.Name(i)), true);
    }
    return map;
}

std::unique_ptr<TFieldMap> TFieldList::BuildFieldList(const TNodeStore& store) {
    return BuildFieldList(TFieldPairs::Collect(store));
}
