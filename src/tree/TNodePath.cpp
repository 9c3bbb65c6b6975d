/*
 * Builds the path of a node in jq or JSONPath syntax. A single path is made by climbing to the top
 * level, reversing the steps and appending a name or an index for each, with the syntax chosen by
 * the name appender passed in. The walk over the whole tree instead keeps one path buffer and cuts
 * it back at each node, so it does not climb again for every node.
 */
#include "tree/TNodePath.h"

#include "tree/TNodeStore.h"
#include "tree/TTreeDisplay.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

namespace {

// Accepts ASCII letters, digits and underscore only, with no leading digit; names with other
// characters, and the empty name, go to the quoted form.
bool IsIdentifier(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (!letter(name.front())) {
        return false;
    }
    return std::all_of(name.begin() + 1, name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Words jq's grammar reserves; some versions refuse them after a dot.
bool IsJqKeyword(std::string_view name) {
    static constexpr std::string_view kKeywords[] = {
        "__loc__", "and",    "as",      "catch", "def", "elif", "else",   "end",  "foreach",
        "if",      "import", "include", "label", "not", "or",   "reduce", "then", "try"};
    return std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords);
}

void AppendHex4(std::string& out, unsigned code) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    out += kHex[(code >> 12) & 0xF];
    out += kHex[(code >> 8) & 0xF];
    out += kHex[(code >> 4) & 0xF];
    out += kHex[code & 0xF];
}

// A lone surrogate kept in the stored form (three bytes starting 0xED 0xA0..0xBF) cannot be
// pasted as it is; both syntaxes take it as an escape.
bool LoneSurrogate(std::string_view text, std::size_t i, unsigned& code) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The second byte separates surrogates from ordinary characters that also start with 0xED:
    // 0xED 0x9F 0xBF is U+D7FF and is left alone. The length is checked before the later bytes are
    // read.
    if (b(i) != 0xED || i + 2 >= text.size() || (b(i + 1) & 0xE0) != 0xA0 ||
        (b(i + 2) & 0xC0) != 0x80) {
        return false;
    }
    // For 0xED 0xA0 0x80 this gives 0xD000 | 0x800 | 0, which is 0xD800.
    code = 0xD000u | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
    return true;
}

// The body of a quoted string: `quote` and the backslash escaped, control characters as the
// short escapes or \u00XX, everything else as it is.
void AppendQuotedBody(std::string& out, std::string_view text, char quote) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        unsigned code = 0;
        switch (c) {
        case '\b':
            out += "\\b";
            continue;
        case '\f':
            out += "\\f";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        default:
            break;
        }
        // Only the quote in use is escaped: between single quotes, it's becomes it\'s and a double
        // quote stays bare.
        if (c == quote) {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            AppendHex4(out, static_cast<unsigned char>(c));
        } else if (LoneSurrogate(text, i, code)) {
            AppendHex4(out, code);
            // The loop's own increment passes the third byte.
            i += 2;
        } else {
            out += c;
        }
    }
}

// The steps from the top level down to `node`.
std::vector<TNodeId> Chain(const TNodeStore& store, TNodeId node) {
    // Collected from the node upwards, hence the reversal. The root is left out because it adds no
    // step to a path.
    std::vector<TNodeId> chain;
    for (TNodeId n = node; n != TNodeStore::kRoot; n = store.Parent(n)) {
        chain.push_back(n);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

template <typename AppendName>
std::string Build(const TNodeStore& store, TNodeId node, std::string start, AppendName appendName) {
    // Checked before Chain, which follows parent links without checking the node itself.
    if (!store.IsValid(node)) {
        return {};
    }
    std::string path = std::move(start);
    for (const TNodeId n : Chain(store, node)) {
        if (TNodePath::IsMember(store, n)) {
            appendName(path, store.Name(n));
        } else {
            TNodePath::AppendIndex(path, store.SiblingIndex(n));
        }
    }
    return path;
}

} // namespace

bool TNodePath::IsMember(const TNodeStore& store, TNodeId node) {
    const TNodeId parent = store.Parent(node);
    // Top-level nodes count as members whatever the root's type, so their step is a name and not
    // an index.
    return parent == TNodeStore::kRoot || store.NodeType(parent) == TTreeDisplay::jsObject;
}

void TNodePath::AppendJqName(std::string& path, std::string_view name) {
    path += '.';
    // A reserved word is quoted like any irregular name: if gives ."if", and an empty name gives
    // ."".
    if (IsIdentifier(name) && !IsJqKeyword(name)) {
        path += name;
        return;
    }
    path += '"';
    AppendQuotedBody(path, name, '"');
    path += '"';
}

void TNodePath::AppendJSONPathName(std::string& path, std::string_view name) {
    // No keyword check is needed here, so if gives .if, while a b gives ['a b'].
    if (IsIdentifier(name)) {
        path += '.';
        path += name;
        return;
    }
    path += "['";
    AppendQuotedBody(path, name, '\'');
    path += "']";
}

void TNodePath::AppendIndex(std::string& path, std::uint32_t index) {
    // A 32-bit index has at most 10 digits.
    char digits[12];
    path += '[';
    path.append(digits, std::to_chars(digits, digits + sizeof digits, index).ptr);
    path += ']';
}

std::string TNodePath::JqPath(const TNodeStore& store, TNodeId node) {
    return Build(store, node, std::string(), AppendJqName);
}

std::string TNodePath::JSONPath(const TNodeStore& store, TNodeId node) {
    return Build(store, node, std::string("$"), AppendJSONPathName);
}

// Visits nodes in document order, parents before their children. The view given to visit points
// into the shared buffer and changes with the next node, so a visitor that keeps the path must
// copy it.
void TNodePath::ForEachJqPath(const TNodeStore& store,
                              const std::function<void(TNodeId, std::string_view)>& visit) {
    std::string path;
    // The length of the path at each open level; the walk follows the links, so a deep tree
    // needs no call stack.
    std::vector<std::size_t> lengths;
    // The position among siblings at each open level, counted during the walk so that the store
    // need not be asked for it. It grows and shrinks together with lengths.
    std::vector<std::uint32_t> indices;
    TNodeId node = store.First();
    lengths.push_back(0);
    indices.push_back(0);
    while (node != kNoNode) {
        // Drops the previous node's step and everything below it. After .a[0].b, the next element
        // of a cuts the path to .a and then appends [1].
        path.resize(lengths.back());
        if (IsMember(store, node)) {
            AppendJqName(path, store.Name(node));
        } else {
            AppendIndex(path, indices.back());
        }
        visit(node, path);
        if (store.HasChildren(node)) {
            // The children's steps start where this node's path ends.
            lengths.push_back(path.size());
            indices.push_back(0);
            node = store.FirstChild(node);
            continue;
        }
        // Climbs until a node has a later sibling, closing one level per step. Reaching the root
        // turns node into kNoNode, which ends this loop before the root's sibling is asked for,
        // and then the whole walk.
        while (node != kNoNode && store.NextSibling(node) == kNoNode) {
            node = store.Parent(node);
            lengths.pop_back();
            indices.pop_back();
            if (node == TNodeStore::kRoot) {
                node = kNoNode;
            }
        }
        if (node != kNoNode) {
            // Counted for members too, though only array elements use the number.
            ++indices.back();
            node = store.NextSibling(node);
        }
    }
}
