/*
 * Manages the node pool behind the name index, which comes from the heap or from an arena. A tree
 * starts on the shared read-only pool with capacity 1, so the first Insert has to call Reserve
 * before it writes a node.
 */
#include "json/TBalTree.h"

#include <cstdlib>
#include <new>

#include "json/TJSONarena.h"

namespace {

// Every empty tree shares this one; it is never written (a tree copies it before growing).
const TBalNode kEmptyPool[1] = {{TBalTree::Sentinel, TBalTree::Sentinel, 0}};

} // namespace

TBalTree::TBalTree() noexcept : FNodes(const_cast<TBalNode*>(kEmptyPool)) {}

TBalTree::TBalTree(bool inArena) noexcept
    : FNodes(const_cast<TBalNode*>(kEmptyPool)), FInArena(inArena) {}

TBalTree::~TBalTree() {
    // Arena memory is not freed here, and the shared pool never came from malloc.
    if (!FInArena && FNodes != kEmptyPool) {
        std::free(FNodes);
    }
}

// Keeps the pool and its capacity, so refilling the tree needs no new memory; Insert overwrites
// the old nodes.
void TBalTree::Clear() noexcept {
    FRootNode = Sentinel;
    FCount = 0;
}

void TBalTree::Reserve(std::uint32_t keys, TJSONarena* arena) {
    // The sentinel takes one extra node, and keys + 1 would wrap to 0 here.
    if (keys >= 0xFFFFFFFFu) {
        throw std::bad_alloc();
    }
    const std::uint32_t needed = keys + 1;
    if (needed <= FCapacity) {
        return;
    }
    // At least doubles, in 64 bits so that it cannot overflow: from capacity 4, a need of 5 gives
    // 8, and a need of 20 gives 20.
    std::uint64_t capacity = FCapacity * std::uint64_t(2);
    if (capacity < needed) {
        capacity = needed;
    }
    if (capacity > 0xFFFFFFFFu) {
        capacity = 0xFFFFFFFFu;
    }
    const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(TBalNode);
    const bool empty = FNodes == kEmptyPool;
    TBalNode* pool;
    if (FInArena) {
        if (!arena) {
            arena = TJSONarena::Of(this);
        }
        pool =
            static_cast<TBalNode*>(empty ? arena->Allocate(bytes, alignof(TBalNode))
                                         : arena->Reallocate(FNodes, FCapacity * sizeof(TBalNode),
                                                             bytes, alignof(TBalNode)));
    } else {
        pool = static_cast<TBalNode*>(std::realloc(empty ? nullptr : FNodes, bytes));
        // A failed realloc leaves the old block valid, and FNodes is still unchanged, so the tree
        // survives the exception.
        if (!pool) {
            throw std::bad_alloc();
        }
    }
    if (empty) {
        // Skew and Split read the sentinel's level through node 0, so a first pool needs a copy; a
        // grown pool already carries it over.
        pool[0] = kEmptyPool[0];
    }
    FNodes = pool;
    FCapacity = static_cast<std::uint32_t>(capacity);
}
