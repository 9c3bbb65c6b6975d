#include "tree/TTreeEditing.h"

#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

bool TTreeEditing::vtJSONEditing(const TNodeStore& store, TNodeId node, int column) {
    if (!store.IsValid(node)) {
        return false;
    }
    return column == kColumnName || (column == kColumnValue && !store.HasChildren(node));
}

std::string TTreeEditing::EditorText(const TNodeStore& store, TNodeId node, int column) {
    return EditorText(TTreeDisplay::Read(store, node), column);
}

std::string TTreeEditing::EditorText(const TDisplayNode& node, int column) {
    std::string text = TTreeDisplay::vtJSONGetText(node, column);
    // Shown as it is, `"say "hi""` would be read back up to the quote before hi.
    const bool dequoted = column == kColumnName || node.NodeType == TTreeDisplay::jsString;
    if (!dequoted || text.size() < 2 || text.front() != '"' || text.back() != '"' ||
        text.find('"', 1) == text.size() - 1) {
        return text;
    }
    // By runs between the quotes: a value may be megabytes long.
    const std::string_view inner = std::string_view(text).substr(1, text.size() - 2);
    std::string doubled;
    doubled.reserve(text.size() + 16);
    doubled += '"';
    for (std::size_t from = 0;;) {
        const std::size_t quote = inner.find('"', from);
        if (quote == std::string_view::npos) {
            doubled += inner.substr(from);
            break;
        }
        doubled += inner.substr(from, quote + 1 - from);
        doubled += '"';
        from = quote + 1;
    }
    doubled += '"';
    return doubled;
}

std::string TTreeEditing::Dequote(std::string_view text) {
    if (text.empty() || text.front() != '"') {
        return std::string(text);
    }
    std::string result;
    for (std::size_t from = 1;;) {
        const std::size_t quote = text.find('"', from);
        if (quote == std::string_view::npos) {
            result += text.substr(from); // never closed: everything after the opening quote
            break;
        }
        result += text.substr(from, quote - from);
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
            result += '"';
            from = quote + 2;
        } else {
            break; // the closing quote; what follows is dropped
        }
    }
    return result.empty() ? std::string(text) : result;
}

std::string TTreeEditing::StoredText(std::uint8_t nodeType, int column, std::string_view text) {
    if (column == kColumnName) {
        return Dequote(text);
    }
    if (nodeType == TTreeDisplay::jsString) {
        return text.empty() ? std::string() : Dequote(text);
    }
    return std::string(text);
}

bool TTreeEditing::vtJSONNewText(TNodeStore& store, TNodeId node, int column,
                                 std::string_view text) {
    if (!vtJSONEditing(store, node, column)) {
        return false;
    }
    const std::string stored = StoredText(store.NodeType(node), column, text);
    if (column == kColumnName) {
        if (store.Name(node) == stored) {
            return false;
        }
        store.SetName(node, stored);
        return true;
    }
    if (store.Value(node) == stored) {
        return false;
    }
    store.SetValue(node, stored);
    return true;
}

namespace {

TNodeId MakeNew(TNodeStore& store, TNodeId node, std::uint8_t type) {
    // A node that the user adds counts as shown, so that Unhide Empty Nodes, a cleared filter
    // or the field list do not hide it for a flag nobody set.
    const std::uint8_t made = store.HasChildren(node) ? std::uint8_t{TTreeDisplay::jsObject} : type;
    store.SetData(node, {{}, {}, made, 1});
    return node;
}

} // namespace

TNodeId TTreeEditing::AddParent(TNodeStore& store) {
    const TNodeId focused = store.FocusedNode();
    const TNodeId node =
        focused != kNoNode ? store.InsertAfter(focused) : store.AppendChild(TNodeStore::kRoot);
    return MakeNew(store, node, TTreeDisplay::jsList);
}

TNodeId TTreeEditing::AddChild(TNodeStore& store) {
    return MakeNew(store, store.AppendChild(store.FocusedNode()), TTreeDisplay::jsString);
}

std::vector<TNodeId> TTreeEditing::SelectedRoots(const TNodeStore& store) {
    if (store.SelectedCount() == 0) {
        return {};
    }
    std::vector<TNodeId> nodes = store.SelectedNodes();
    // Siblings of one parent cannot hold one another: only a selection of the whole tree can.
    bool siblings = true;
    for (const TNodeId n : nodes) {
        if (store.Parent(n) != store.Parent(nodes.front())) {
            siblings = false;
            break;
        }
    }
    if (siblings) {
        return nodes;
    }
    nodes.clear();
    for (TNodeId n = store.First(); n != kNoNode;) {
        if (store.Selected(n)) {
            nodes.push_back(n);
            n = store.NextSkipChildren(n);
        } else {
            n = store.Next(n);
        }
    }
    return nodes;
}
