#pragma once

#include "details/TNodeGrid.h"
#include "tree/TNodeStore.h"
#include "tree/TNodeStoreObserver.h"

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Test trees written as an indented table, one node a line, two spaces per level:
//
//     @label name:type=value
//
// `type` is one letter: o object, a array, s string, n number, b boolean, z null. Array
// elements leave the name empty; containers hold the value text "null", as loaded ones do.
namespace details_test {

struct TTree {
    TNodeStore Store;
    std::map<std::string, TNodeId, std::less<>> Labels;

    TNodeId operator[](std::string_view label) const {
        const auto it = Labels.find(label);
        if (it == Labels.end()) {
            throw std::out_of_range("no node labelled " + std::string(label));
        }
        return it->second;
    }
};

inline std::uint8_t TypeCode(char c) {
    const std::string_view codes = "?nsbzao";
    const std::size_t code = codes.find(c);
    if (code == std::string_view::npos || code == 0) {
        throw std::invalid_argument(std::string("unknown type letter ") + c);
    }
    return static_cast<std::uint8_t>(code);
}

inline void Build(TTree& tree, std::string_view table) {
    std::vector<TNodeId> parents{TNodeStore::kRoot};
    while (!table.empty()) {
        const std::size_t eol = table.find('\n');
        std::string_view line = table.substr(0, eol);
        table = eol == std::string_view::npos ? std::string_view{} : table.substr(eol + 1);
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string_view::npos) {
            continue;
        }
        line.remove_prefix(indent);
        std::string label;
        if (line.front() == '@') {
            const std::size_t space = line.find(' ');
            label = std::string(line.substr(1, space - 1));
            line.remove_prefix(space + 1);
        }
        const std::size_t colon = line.find(':');
        const std::size_t equals = line.find('=', colon);
        const std::uint8_t type = TypeCode(line.at(colon + 1));
        std::string_view value =
            equals == std::string_view::npos ? std::string_view{} : line.substr(equals + 1);
        if (type >= 5) {
            value = "null";
        }
        parents.resize(indent / 2 + 1);
        const TNodeId node = tree.Store.AppendChild(
            parents.back(), TNodeData{line.substr(0, colon), value, type, 1});
        parents.push_back(node);
        if (!label.empty()) {
            tree.Labels[label] = node;
        }
    }
}

// Tells the grid what the tree view tells the main window: every change of the selection.
class TTreeEvents : public TNodeStoreObserver {
public:
    TTreeEvents(TNodeStore& store, TNodeGrid& grid) : FStore(store), FGrid(grid) {
        FStore.AddObserver(this);
    }
    ~TTreeEvents() override { FStore.RemoveObserver(this); }

private:
    void SelectionChanged(TNodeId node) override {
        FGrid.vtJSONChange(FStore.SelectedCount() == 0 ? kNoNode
                           : node != kNoNode           ? node
                                                       : FStore.FirstSelected());
    }
    void EndReset(unsigned changes) override {
        if (changes & kSelection) {
            FGrid.vtJSONChange(FStore.FirstSelected());
        }
    }

    TNodeStore& FStore;
    TNodeGrid& FGrid;
};

// The grid as text after painting every cell: rows on lines, cells split by "|", a cell
// painted as a button in brackets.
inline std::string Dump(TNodeGrid& grid) {
    const TGridCells& cells = grid.Cells();
    std::string out;
    for (int r = 0; r < cells.RowCount(); ++r) {
        if (r > 0) {
            out += '\n';
        }
        for (int c = 0; c < cells.ColCount(); ++c) {
            if (c > 0) {
                out += '|';
            }
            const bool button = grid.kgrdNodeDrawCell(c, r);
            const std::string_view text = cells.Text(c, r);
            out += button ? "[" + std::string(text) + "]" : std::string(text);
        }
    }
    return out;
}

// Select Childs: the children of `node` selected in one bracket.
inline void SelectChilds(TNodeStore& store, TNodeId node) {
    store.ClearSelection();
    TNodeStore::TUpdateGuard update(store);
    for (TNodeId c = store.FirstChild(node); c != kNoNode; c = store.NextSibling(c)) {
        store.SetSelected(c, true);
    }
}

inline void SelectOnly(TNodeStore& store, std::vector<TNodeId> nodes) {
    store.ClearSelection();
    for (const TNodeId n : nodes) {
        store.SetSelected(n, true);
    }
}

} // namespace details_test
