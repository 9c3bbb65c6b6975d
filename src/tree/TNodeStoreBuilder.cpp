#include "tree/TNodeStoreBuilder.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

TNodeStore::TBuilder::TBuilder(TNodeStore& store) : FStore(store) {
    if (store.FEnd != 1 || !store.FObservers.empty() || store.FUpdateDepth != 0) {
        throw std::invalid_argument("a builder needs an empty store");
    }
    store.FReaders->WaitIdle();
    FFrames.reserve(64);
    FFrames.emplace_back();
    FTop = &FFrames.back();
    FTop->Record = &store.R(kRoot);
    FRow = store.CousinRow(0);
}

void TNodeStore::TBuilder::MakeRoom() {
    const TNodeId id = FStore.FEnd;
    if (id == kMaxNodes) {
        throw std::length_error("too many nodes");
    }
    if ((id >> kPageBits) == FStore.FPages.size()) {
        FStore.AddPage();
    }
    if ((id & kPageMask) * sizeof(TNodeRecord) + sizeof(TNodeRecord) > FStore.FLastCommitted) {
        FStore.CommitFor(id);
    }
    // Up to the end of what the last page has committed, never past the highest id.
    const std::uint64_t pageStart = std::uint64_t{id} & ~std::uint64_t{kPageMask};
    const std::uint64_t end = pageStart + FStore.FLastCommitted / sizeof(TNodeRecord);
    FPage = FStore.FPages[id >> kPageBits];
    FPageStart = static_cast<TNodeId>(pageStart);
    FRoomEnd = static_cast<TNodeId>(std::min<std::uint64_t>(end, kMaxNodes));
}

TNodeId TNodeStore::TBuilder::Open(std::string_view name, std::string_view value,
                                   std::uint8_t type) {
    const std::uint16_t depth = FTop->Depth;
    if (depth == std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("tree too deep");
    }
    TCousin* row = FStore.CousinRow(depth); // may move the rows
    FRow = Row(depth);
    const TNodeId node = Add(name, value, type);
    // Should this fail, the node stays, childless, and the build ends with the exception.
    FFrames.push_back(
        TFrame{node, kNoNode, 0, static_cast<std::uint16_t>(depth + 1), &FPage[node - FPageStart]});
    FTop = &FFrames.back();
    FRow = row;
    return node;
}

void TNodeStore::TBuilder::Close() noexcept {
    if (FFrames.size() == 1) {
        return;
    }
    FFrames.pop_back();
    FTop = &FFrames.back();
    FRow = Row(FTop->Depth);
}

void TNodeStore::TBuilder::Finish() noexcept {
    if (FDone) {
        return;
    }
    FDone = true;
    ++FStore.FChangeCount;
    ++FStore.FStructureChangeCount;
}
