#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One element of the settings document: a name, its text, its attributes and its child
// elements in document order. Whatever a file held is kept, so that keys this program does
// not know are written back unchanged.
struct TSettingsElement {
    std::string Name;
    std::string Text;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<std::unique_ptr<TSettingsElement>> Children;

    // The first child of that name; nullptr when there is none.
    TSettingsElement* Child(std::string_view name) const;
    // Appends a new last child.
    TSettingsElement& AddChild(std::string name);
};

// The settings store's document in memory: a root element "Configuration" and below it one
// element per name of each key path; the last name's element holds the value as its text. New
// elements are appended, so elements stay in the order their keys were first written.
//
// Not thread-safe; the program uses it on the user-interface thread only.
class TSettingsDocument {
public:
    static constexpr std::string_view kRootName = "Configuration";

    TSettingsDocument();

    TSettingsElement& Root() { return *FRoot; }
    const TSettingsElement& Root() const { return *FRoot; }

    // The value of `key`, or nothing when its element does not exist.
    std::optional<std::string> Read(std::string_view key) const;
    std::string Read(std::string_view key, std::string_view fallback) const;
    // Creates the missing elements of the path and sets the last one's text.
    void Write(std::string_view key, std::string_view value);
    bool Exists(std::string_view key) const;

    // Forgets everything: an empty document with only the root.
    void Clear();

private:
    std::unique_ptr<TSettingsElement> FRoot;
};
