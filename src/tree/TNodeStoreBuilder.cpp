#include "tree/TNodeStoreBuilder.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::size_t kFirstFrames = 64;

} // namespace

TNodeStore::TBuilder::TBuilder(TNodeStore& store, TPace* pace, std::uint32_t every)
    : FStore(store), FPace(pace), FEvery(pace ? std::max<std::uint32_t>(every, 1) : 0),
      FPaceAt(pace ? std::uint64_t{FEvery} + 1 : ~std::uint64_t{0}) {
    if (store.FEnd != 1 || !store.FObservers.empty() || store.FUpdateDepth != 0) {
        throw std::invalid_argument("a builder needs an empty store");
    }
    store.FReaders->WaitIdle();
    FFrames = std::make_unique<TFrame[]>(kFirstFrames);
    FTop = FFrames.get();
    FFramesEnd = FTop + kFirstFrames;
    FTop->Record = &store.R(kRoot);
    FTop->Row = RowFor(FTop->Key);
}

void TNodeStore::TBuilder::MakeRoom() {
    const TNodeId id = FStore.FEnd;
    if (id == FPaceAt) {
        FPaceAt += FEvery;
        FPace->Reached();
    }
    if (id >= FCommittedEnd) {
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
        FCommittedEnd = static_cast<TNodeId>(std::min<std::uint64_t>(end, kMaxNodes));
    }
    FRecord = FStore.FPages[id >> kPageBits] + (id & kPageMask);
    FRoomEnd = static_cast<TNodeId>(std::min<std::uint64_t>(FCommittedEnd, FPaceAt));
}

TNodeStore::TSideRecord* TNodeStore::TBuilder::SideRoom(TNodeId node, TNodeRecord& r,
                                                        std::uint16_t depth) {
    TSideRecord& s = FStore.AttachSide(node, r, depth);
    if (FStore.FSideFree == kNoSide) {
        // Up to the end of what the last side page has committed.
        const std::uint64_t pageStart = std::uint64_t{r.Index} & ~std::uint64_t{kSidePageMask};
        const std::uint64_t end = pageStart + FStore.FSideCommitted / sizeof(TSideRecord);
        FSideRoomEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, kNoSide));
        FSide = &s + 1;
    } else {
        FSideRoomEnd = 0; // taken from the free ones: the store picks each
    }
    return &s;
}

void TNodeStore::TBuilder::GrowFrames() {
    const auto used = static_cast<std::size_t>(FFramesEnd - FFrames.get());
    // The children of the last frame would lie deeper than a level can say.
    constexpr std::size_t kMostFrames = std::numeric_limits<std::uint16_t>::max();
    if (used >= kMostFrames) {
        throw std::length_error("tree too deep");
    }
    const std::size_t room = std::min(used * 2, kMostFrames);
    auto frames = std::make_unique<TFrame[]>(room);
    std::copy(FFrames.get(), FFramesEnd, frames.get());
    FTop = frames.get() + (FTop - FFrames.get());
    FFrames = std::move(frames);
    FFramesEnd = FFrames.get() + room;
}

void TNodeStore::TBuilder::Finish() noexcept {
    if (FDone) {
        return;
    }
    FDone = true;
    ++FStore.FChangeCount;
    ++FStore.FStructureChangeCount;
}
