#include "filter/TFilterCondition.h"

TFilterCondition::TFilterCondition(std::string text) : FText(std::move(text)) {
    // Split once here rather than per scalar: the parts are the same for every test.
    const std::size_t eq = FText.find('=');
    FHasEquals = eq != std::string::npos;
    if (!FHasEquals) {
        return;
    }
    FField = FText.substr(0, eq);
    FValue = FText.substr(eq + 1);
    FFieldContains = PartOnly(FField);
    FValueContains = PartOnly(FValue);
}

bool TFilterCondition::Matches(std::string_view upperName, std::string_view upperValue) const {
    // Conditions come from tokens with an "=" before the level's dot, so the split always finds
    // one; a condition built without one has no value part and meets nothing.
    return FHasEquals && PartMatches(FField, FFieldContains, upperName) &&
           PartMatches(FValue, FValueContains, upperValue);
}

bool TFilterCondition::PartOnly(std::string& part) {
    if (part.empty() || part.front() != '"' || part.back() != '"') {
        return true;
    }
    std::string inner;
    for (std::size_t i = 1; i < part.size(); ++i) {
        if (part[i] == '"') {
            if (i + 1 < part.size() && part[i + 1] == '"') {
                inner += '"';
                ++i;
                continue;
            }
            break;
        }
        inner += part[i];
    }
    if (!inner.empty()) {
        part = std::move(inner);
    }
    return false;
}

bool TFilterCondition::PartMatches(std::string_view part, bool containment, std::string_view text) {
    if (!containment) {
        return text == part;
    }
    return !part.empty() && text.find(part) != std::string_view::npos;
}
