#include "tree/TNodeStoreBuilder.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

TNodeStore::TBuilder::TBuilder(TNodeStore& store) : FStore(store) {
    if (store.FEnd != 1 || !store.FObservers.empty() || store.FUpdateDepth != 0) {
        throw std::invalid_argument("a builder needs an empty store");
    }
    store.FReaders->WaitIdle();
    FRow = store.CousinRow(0);
    FOuter.reserve(64);
}

void TNodeStore::TBuilder::MakeRoom() {
    const TNodeId id = FStore.FEnd;
    if (id == std::numeric_limits<TNodeId>::max()) {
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
    FRoomEnd =
        static_cast<TNodeId>(std::min<std::uint64_t>(end, std::numeric_limits<TNodeId>::max()));
}

TNodeId TNodeStore::TBuilder::Open(std::string_view name, std::string_view value,
                                   std::uint8_t type) {
    if (FTop.Depth == std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("tree too deep");
    }
    if (FOuter.size() == FOuter.capacity()) {
        FOuter.reserve(2 * FOuter.size()); // so that nothing can fail once the node is in
    }
    TCousin* row = FStore.CousinRow(FTop.Depth); // may move the rows
    FRow = Row(FTop.Depth);
    const TNodeId node = Add(name, value, type);
    FOuter.push_back(FTop);
    FTop = TFrame{node, kNoNode, kNoNode, 0, static_cast<std::uint16_t>(FTop.Depth + 1)};
    FRow = row;
    return node;
}

void TNodeStore::TBuilder::Seal(const TFrame& frame) noexcept {
    TNodeRecord& p = FStore.R(frame.Node);
    p.FirstChild = frame.First;
    p.ChildCount = frame.Count;
    if (frame.First != kNoNode) {
        FStore.R(frame.First).Prev = frame.Last;
    }
}

void TNodeStore::TBuilder::Close() noexcept {
    if (FOuter.empty()) {
        return;
    }
    Seal(FTop);
    FTop = FOuter.back();
    FOuter.pop_back();
    FRow = Row(FTop.Depth);
}

void TNodeStore::TBuilder::Finish() noexcept {
    if (FDone) {
        return;
    }
    FDone = true;
    while (!FOuter.empty()) {
        Close();
    }
    Seal(FTop);
    ++FStore.FChangeCount;
    ++FStore.FStructureChangeCount;
}
