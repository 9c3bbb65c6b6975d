#pragma once

#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <string>

// The document both undo benchmarks work on, so that their figures are of the same tree.
namespace UndoDocument {

constexpr int kRecords = 50000; // 10 nodes each: about 500,000 nodes per array

// A top-level array `name` of records:
// [{"id", "title", "price", "note", "tags": {"color", "size", "meta": {"code"}}}, ...]
inline void AddRecords(TNodeStore& s, const char* name, int records = kRecords) {
    using D = TTreeDisplay;
    const TNodeId items = s.AppendChild(TNodeStore::kRoot, {name, "", D::jsList, 1});
    std::string text;
    for (int i = 0; i < records; ++i) {
        const TNodeId record = s.AppendChild(items, {"", "", D::jsObject, 1});
        text = std::to_string((i * 7919) % records);
        s.AppendChild(record, {"id", text, D::jsNumber, 1});
        s.AppendChild(record, {"title", "Item " + text, D::jsString, 1});
        s.AppendChild(record, {"price", std::to_string(i % 97) + ".50", D::jsNumber, 1});
        s.AppendChild(record, {"note", i % 2 ? "" : "x", D::jsString, 1});
        const TNodeId tags = s.AppendChild(record, {"tags", "", D::jsObject, 1});
        s.AppendChild(tags, {"color", i % 3 ? "red" : "blue", D::jsString, 1});
        s.AppendChild(tags, {"size", i % 4 ? "M" : "XL", D::jsString, 1});
        const TNodeId meta = s.AppendChild(tags, {"meta", "", D::jsObject, 1});
        s.AppendChild(meta, {"code", "C" + std::to_string(i % 50), D::jsString, 1});
    }
}

} // namespace UndoDocument
