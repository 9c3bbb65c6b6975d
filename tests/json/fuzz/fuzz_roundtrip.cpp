// Feeds arbitrary bytes to the loader and the writer: a document that loads is saved in UTF-8
// and in ANSI, loaded again, and must give the same tree (names, value texts, types, levels,
// the number texts the writer keeps); saving that tree again must give the same bytes. The
// tree the loader parses straight into must be the walk's tree, and a text that does not load
// must fail the same way both ways.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tree/TJSONLoader.h"
#include "tree/TJSONSaver.h"
#include "tree/TNodeStore.h"
#include "tree/TStoreParser.h"
#include "json/TJSON.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// The tree as the writer and a reader see it, one entry per node in tree order.
std::vector<std::string> Dump(const TNodeStore& s) {
    std::vector<std::string> rows;
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        std::string row = std::to_string(s.Level(n)) + '|' + std::to_string(s.NodeType(n)) + '|';
        row += s.Name(n);
        row += '|';
        row += s.Value(n);
        row += '|';
        row += s.OriginalNumber(n);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The tree built from `text` through parsed values and the loader's walk; false when the
// text gives no object, and then `error` says why.
bool Build(std::string_view text, TNodeStore& store, TJSONLoader& walker,
           TJSONParseError* error = nullptr) {
    const TJSONroot root = TJSON::ParseText(text, error);
    if (!root || root->Kind() != jsObject) {
        if (root && error) {
            *error = TJSONParseError{};
            error->Set(TJSONErrorKind::NotObject, 0);
        }
        return false;
    }
    walker.AddNode(store, kNoNode, root.get());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The loader is only the walker here: with no name and the silent host (an empty
    // clipboard) it parses nothing itself.
    static TJSONLoader walker{std::string()};
    TNodeStore first;
    TJSONParseError error;
    const bool built = Build(text, first, walker, &error);
    TNodeStore straight;
    TJSONParseError straightError;
    Require(TStoreParser::Parse(text.data(), text.data() + text.size(), straight, straightError) ==
            built);
    if (!built) {
        Require(straightError.Kind == error.Kind && straightError.Offset == error.Offset);
        return 0;
    }
    const std::vector<std::string> expected = Dump(first);
    Require(Dump(straight) == expected);
    for (const bool utf8 : {true, false}) {
        const std::string saved = TJSONSaver::ToText(first, utf8);
        TNodeStore second;
        Require(Build(saved, second, walker));
        Require(Dump(second) == expected);
        Require(TJSONSaver::ToText(second, utf8) == saved);
    }
    return 0;
}
