#pragma once

#include "tree/TNodeStore.h"

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Builds test trees from an indented table, one node a line:
//
//     @label name:type=value
//
// Two spaces of indent per level. `type` is one letter: o object, a array, s string, n number,
// b boolean, z null. The name may be empty (array elements), "=value" may be left out, and a
// leading "@label " names the node for the test. A "!" before the type (name:!s=x) stores
// Shown 0, as a field switched off in the field list; every other node has Shown 1, as the
// loader gives it. The nodes are visible and collapsed, as a fresh load leaves them.
namespace filter_test {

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
    switch (c) {
    case 'n':
        return 1;
    case 's':
        return 2;
    case 'b':
        return 3;
    case 'z':
        return 4;
    case 'a':
        return 5;
    case 'o':
        return 6;
    default:
        throw std::invalid_argument(std::string("unknown type letter ") + c);
    }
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
        const std::size_t level = indent / 2;
        std::string label;
        if (line.front() == '@') {
            const std::size_t space = line.find(' ');
            label = std::string(line.substr(1, space - 1));
            line.remove_prefix(space + 1);
        }
        const std::size_t colon = line.find(':');
        const std::string_view name = line.substr(0, colon);
        std::string_view rest = line.substr(colon + 1);
        std::uint8_t shown = 1;
        if (!rest.empty() && rest.front() == '!') {
            shown = 0;
            rest.remove_prefix(1);
        }
        const std::uint8_t type = TypeCode(rest.front());
        const std::string_view value =
            rest.size() > 1 && rest[1] == '=' ? rest.substr(2) : std::string_view{};
        parents.resize(level + 1);
        const TNodeId node = tree.Store.AppendChild(parents[level], {name, value, type, shown});
        tree.Store.SetVisible(node, shown != 0);
        parents.push_back(node);
        if (!label.empty()) {
            tree.Labels[label] = node;
        }
    }
}

// The labels of the containers that are on view apart from expansion: visible, with every
// ancestor visible. In tree order, separated by blanks.
inline std::string ContainersOnView(const TTree& tree) {
    std::map<TNodeId, std::string> names;
    for (const auto& [label, node] : tree.Labels) {
        names[node] = label;
    }
    std::string out;
    const TNodeStore& s = tree.Store;
    for (TNodeId n = s.First(); n != kNoNode;) {
        if (!s.IsVisible(n)) {
            n = s.NextSkipChildren(n);
            continue;
        }
        if (s.HasChildren(n)) {
            const auto it = names.find(n);
            if (!out.empty()) {
                out += ' ';
            }
            out += it == names.end() ? "#" + std::to_string(n) : it->second;
        }
        n = s.Next(n);
    }
    return out;
}

// The filter's reference document: a shop with three items.
inline constexpr std::string_view kShop = R"(
@name name:s=Shop
@items items:a
  @A :o
    id:n=1
    title:s=Red pen
    @A.tags tags:o
      color:s=red
  @B :o
    id:n=12
    title:s=Blue pen
    @B.tags tags:o
      color:s=blue
  @C :o
    id:n=2
    title:s=Red cup
    @C.tags tags:o
      color:s=red
)";

} // namespace filter_test
