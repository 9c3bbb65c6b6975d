#pragma once

#include <memory>
#include <string>

class TNodeStore;

// The one place where the program meets the core's document loader and writer, so that the
// main window codes against a fixed shape and a change of the core stays here.
//
// Loading: the constructor parses (the file when a name is given, else `text`, the clipboard's
// text as UTF-8) with the please-wait window showing; Parsed() says whether that gave a root
// object. BuildTree then empties the store and fills it, also under the please-wait window.
class TLoaderBridge {
public:
    TLoaderBridge(const std::string& fileName, const std::string& text);
    ~TLoaderBridge();
    TLoaderBridge(const TLoaderBridge&) = delete;
    TLoaderBridge& operator=(const TLoaderBridge&) = delete;

    bool Parsed() const;
    void BuildTree(TNodeStore& store);

    // Writes the tree to `fileName` as ANSI or UTF-8 JSON text; throws std::exception with a
    // message for the user when the file cannot be written (the old file is then kept).
    static void SaveTree(TNodeStore& store, const std::string& fileName, bool utf8);

    // False while this build of the program has no loader or writer: every call above then
    // throws std::runtime_error saying so.
    static bool Available();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
