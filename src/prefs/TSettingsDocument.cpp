/*
 * Stores values in a tree of named elements that is walked along the names of a key. Read and
 * Write both get those names from TSettingsKey::Split, so different spellings that become the same
 * element names reach the same value. Read stops at the first missing name, whereas Write adds
 * what is missing.
 */
#include "prefs/TSettingsDocument.h"

#include "prefs/TSettingsKey.h"

TSettingsElement* TSettingsElement::Child(std::string_view name) const {
    for (const auto& child : Children) {
        if (child->Name == name) {
            return child.get();
        }
    }
    return nullptr;
}

// The reference outlives later additions, since the vector holds pointers and the element itself
// does not move.
TSettingsElement& TSettingsElement::AddChild(std::string name) {
    auto child = std::make_unique<TSettingsElement>();
    child->Name = std::move(name);
    Children.push_back(std::move(child));
    return *Children.back();
}

TSettingsDocument::TSettingsDocument() {
    Clear();
}

// The old tree is destroyed, so references taken from Root() or below it must not be used
// afterwards.
void TSettingsDocument::Clear() {
    FRoot = std::make_unique<TSettingsElement>();
    FRoot->Name = std::string(kRootName);
}

std::optional<std::string> TSettingsDocument::Read(std::string_view key) const {
    const std::vector<std::string> names = TSettingsKey::Split(key);
    if (names.empty()) {
        return std::nullopt;
    }
    const TSettingsElement* element = FRoot.get();
    for (const std::string& name : names) {
        element = element->Child(name);
        if (!element) {
            return std::nullopt;
        }
    }
    // An element made only as a step of a longer path counts as existing: after writing "a\b",
    // reading "a" gives an empty text, not nothing.
    return element->Text;
}

// The fallback stands in for a missing element only; a stored empty text is returned as it is.
std::string TSettingsDocument::Read(std::string_view key, std::string_view fallback) const {
    std::optional<std::string> value = Read(key);
    return value ? std::move(*value) : std::string(fallback);
}

bool TSettingsDocument::Exists(std::string_view key) const {
    return Read(key).has_value();
}

void TSettingsDocument::Write(std::string_view key, std::string_view value) {
    const std::vector<std::string> names = TSettingsKey::Split(key);
    if (names.empty()) {
        return;
    }
    TSettingsElement* element = FRoot.get();
    for (const std::string& name : names) {
        TSettingsElement* child = element->Child(name);
        element = child ? child : &element->AddChild(name);
    }
    element->Text = std::string(value);
}
