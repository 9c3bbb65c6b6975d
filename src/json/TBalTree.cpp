#include "json/TBalTree.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "json/TJSONarena.h"

namespace {

// Every empty tree shares this one; it is never written (a tree copies it before growing).
const TBalNode kEmptyPool[1] = {{TBalTree::Sentinel, TBalTree::Sentinel, -1, 0}};

// UTF-8 orders like code points; UTF-16 code units put U+E000..U+FFFF after the supplementary
// planes (whose surrogates are D800..DFFF). At the first differing byte that swaps lead bytes
// EE..EF with F0 and up; everything else keeps its byte order.
int Rank(unsigned char b) noexcept {
    return b == 0xEE || b == 0xEF ? b + 0x20 : b;
}

} // namespace

TBalTree::TBalTree() noexcept : FNodes(const_cast<TBalNode*>(kEmptyPool)) {}

TBalTree::TBalTree(TJSONarena* arena) noexcept
    : FNodes(const_cast<TBalNode*>(kEmptyPool)), FArena(arena) {}

TBalTree::~TBalTree() {
    if (!FArena && FNodes != kEmptyPool) {
        std::free(FNodes);
    }
}

void TBalTree::Clear() noexcept {
    FCount = 1;
    FRootNode = Sentinel;
}

void TBalTree::Reserve(std::uint32_t nodes) {
    if (nodes >= 0xFFFFFFFFu) {
        throw std::bad_alloc();
    }
    const std::uint32_t needed = nodes + 1;
    if (needed <= FCapacity) {
        return;
    }
    std::uint64_t capacity = FCapacity * std::uint64_t(2);
    if (capacity < needed) {
        capacity = needed;
    }
    if (capacity > 0xFFFFFFFFu) {
        capacity = 0xFFFFFFFFu;
    }
    const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(TBalNode);
    TBalNode* pool;
    if (FArena) {
        pool = static_cast<TBalNode*>(FNodes == kEmptyPool
                                          ? FArena->Allocate(bytes, alignof(TBalNode))
                                          : FArena->Reallocate(FNodes, FCapacity * sizeof(TBalNode),
                                                               bytes, alignof(TBalNode)));
        if (FNodes == kEmptyPool) {
            pool[0] = kEmptyPool[0];
        }
    } else {
        pool = static_cast<TBalNode*>(std::realloc(FNodes == kEmptyPool ? nullptr : FNodes, bytes));
        if (!pool) {
            throw std::bad_alloc();
        }
        if (FNodes == kEmptyPool) {
            pool[0] = kEmptyPool[0];
        }
    }
    FNodes = pool;
    FCapacity = static_cast<std::uint32_t>(capacity);
}

void TBalTree::Skew(std::uint32_t& link) noexcept {
    TBalNode& node = FNodes[link];
    const std::uint32_t left = node.Left;
    if (left == Sentinel || FNodes[left].Level != node.Level) {
        return;
    }
    node.Left = FNodes[left].Right;
    FNodes[left].Right = link;
    link = left;
}

void TBalTree::Split(std::uint32_t& link) noexcept {
    TBalNode& node = FNodes[link];
    const std::uint32_t right = node.Right;
    if (right == Sentinel || FNodes[FNodes[right].Right].Level != node.Level) {
        return;
    }
    node.Right = FNodes[right].Left;
    FNodes[right].Left = link;
    ++FNodes[right].Level;
    link = right;
}

int TBalTree::CompareNames(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    for (std::size_t i = 0; i < n; ++i) {
        if (x[i] != y[i]) {
            return Rank(x[i]) < Rank(y[i]) ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
