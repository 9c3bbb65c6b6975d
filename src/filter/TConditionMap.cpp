/*
 * Groups conditions by level in an ordered map, so the lowest and highest levels are its ends.
 */
#include "filter/TConditionMap.h"

void TConditionMap::Add(int level, std::string condition) {
    FLevels[level].emplace_back(std::move(condition));
}

const TConditionMap::TConditions* TConditionMap::Find(int level) const {
    const auto it = FLevels.find(level);
    return it == FLevels.end() ? nullptr : &it->second;
}
