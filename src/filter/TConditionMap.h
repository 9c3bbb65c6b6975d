#pragma once

#include "filter/TFilterCondition.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The conditions of one filter run by level: levels ascending, each level's conditions in the
// order typed. A level has an entry exactly when it has at least one condition.
class TConditionMap {
public:
    using TConditions = std::vector<TFilterCondition>;

    // Appends `condition` (FIELD=VALUE) to the list of `level`, creating the entry on first use.
    void Add(int level, std::string condition);

    bool LevelExists(int level) const { return FLevels.find(level) != FLevels.end(); }
    // -1 when the map is empty.
    int GetMinLevel() const { return FLevels.empty() ? -1 : FLevels.begin()->first; }
    int GetMaxLevel() const { return FLevels.empty() ? -1 : FLevels.rbegin()->first; }
    // The number of distinct levels.
    std::size_t Count() const { return FLevels.size(); }
    bool Empty() const { return FLevels.empty(); }

    // The conditions of `level`, or nullptr when it has none.
    const TConditions* Find(int level) const;

    const std::map<int, TConditions>& Levels() const { return FLevels; }

private:
    std::map<int, TConditions> FLevels;
};
