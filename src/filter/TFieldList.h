#pragma once

#include "filter/TFieldMap.h"

#include <memory>
#include <string>
#include <string_view>

class TFieldPairs;
class TNodeStore;

// Building the field map.
class TFieldList {
public:
    // "%D.%S": the level in decimal, a full stop, the name.
    static std::string FieldKey(int level, std::string_view name);

    // A new map from the pairs; nullptr when the tree they came from had no top-level node.
    static std::unique_ptr<TFieldMap> BuildFieldList(const TFieldPairs& pairs);
    // The same straight from a store (on the store's thread).
    static std::unique_ptr<TFieldMap> BuildFieldList(const TNodeStore& store);
};
