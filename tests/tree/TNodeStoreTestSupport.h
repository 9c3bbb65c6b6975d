#pragma once

#include "tree/TNodeStore.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Small fixtures for the node store tests: trees are written as "a[a1 a2] b c[c1[c11]]",
// names separated by blanks, a node's children in brackets after it.
namespace store_test {

// Appends the nodes of `shape` below `parent`; returns them in the order written.
inline std::vector<TNodeId> Build(TNodeStore& s, std::string_view shape,
                                  TNodeId parent = TNodeStore::kRoot) {
    std::vector<TNodeId> made;
    std::vector<TNodeId> parents{parent};
    TNodeId last = kNoNode;
    std::size_t i = 0;
    while (i < shape.size()) {
        const char c = shape[i];
        if (c == ' ') {
            ++i;
        } else if (c == '[') {
            parents.push_back(last);
            ++i;
        } else if (c == ']') {
            parents.pop_back();
            ++i;
        } else {
            const std::size_t end = shape.find_first_of(" []", i);
            const std::string_view name =
                shape.substr(i, end == std::string_view::npos ? end : end - i);
            last = s.AppendChild(parents.back());
            s.SetName(last, name);
            made.push_back(last);
            i += name.size();
        }
    }
    return made;
}

// The tree written back in the same notation, walking the links.
inline std::string Shape(const TNodeStore& s, TNodeId parent = TNodeStore::kRoot) {
    std::string out;
    // Iterative, like the store: deep trees must not need a deep stack here either.
    TNodeId n = s.FirstChild(parent);
    while (n != kNoNode) {
        if (!out.empty() && out.back() != '[') {
            out += ' ';
        }
        out += s.Name(n);
        if (s.HasChildren(n)) {
            out += '[';
            n = s.FirstChild(n);
            continue;
        }
        while (n != kNoNode && s.NextSibling(n) == kNoNode) {
            n = s.Parent(n);
            if (n == parent) {
                return out;
            }
            out += ']';
        }
        if (n != kNoNode) {
            n = s.NextSibling(n);
        }
    }
    return out;
}

// Checks every link, count, index and level against a walk of the whole tree; returns the
// first inconsistency found, or an empty text.
inline std::string Inconsistency(const TNodeStore& s) {
    std::uint32_t total = 0;
    std::vector<TNodeId> parents{TNodeStore::kRoot};
    while (!parents.empty()) {
        const TNodeId p = parents.back();
        parents.pop_back();
        std::uint32_t i = 0;
        TNodeId prev = kNoNode;
        for (TNodeId c = s.FirstChild(p); c != kNoNode; c = s.NextSibling(c), ++i) {
            const std::string at = "node " + std::to_string(c) + ": ";
            if (!s.IsValid(c)) {
                return at + "not valid";
            }
            if (s.Parent(c) != p) {
                return at + "wrong parent";
            }
            if (s.PrevSibling(c) != prev) {
                return at + "wrong previous sibling";
            }
            if (s.SiblingIndex(c) != i) {
                return at + "sibling index " + std::to_string(s.SiblingIndex(c)) + ", not " +
                       std::to_string(i);
            }
            if (s.Level(c) != s.Level(p) + 1) {
                return at + "wrong level";
            }
            prev = c;
            parents.push_back(c);
        }
        if (s.ChildCount(p) != i) {
            return "node " + std::to_string(p) + ": child count " +
                   std::to_string(s.ChildCount(p)) + ", not " + std::to_string(i);
        }
        if (s.LastChild(p) != prev || s.HasChildren(p) != (i > 0)) {
            return "node " + std::to_string(p) + ": wrong last child";
        }
        total += i;
    }
    if (s.Count() != total) {
        return "count " + std::to_string(s.Count()) + ", not " + std::to_string(total);
    }
    std::uint32_t walked = 0;
    TNodeId before = kNoNode;
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        if (s.Previous(n) != before) {
            return "node " + std::to_string(n) + ": Previous is not the inverse of Next";
        }
        before = n;
        ++walked;
    }
    if (walked != total) {
        return "tree order visits " + std::to_string(walked) + " nodes";
    }
    return {};
}

// The node named `name` (the first in tree order).
inline TNodeId Find(const TNodeStore& s, std::string_view name) {
    for (TNodeId n = s.First(); n != kNoNode; n = s.Next(n)) {
        if (s.Name(n) == name) {
            return n;
        }
    }
    return kNoNode;
}

inline std::string Names(const TNodeStore& s, const std::vector<TNodeId>& nodes) {
    std::string out;
    for (const TNodeId n : nodes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += s.Name(n);
    }
    return out;
}

} // namespace store_test
