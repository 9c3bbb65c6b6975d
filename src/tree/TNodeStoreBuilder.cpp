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
    FTop->Block = kRootBlock;
    FTop->Row = store.CousinRow(RowIndex(FTop->Key));
    // An empty store may have been made linked (a sort of nothing): what it builds is compact.
    store.FLinks.Release(true);
    store.FLinked = false;
}

void TNodeStore::TBuilder::MakeRoom() {
    const TNodeId id = FNext;
    if (id == FPaceAt) {
        FPaceAt += FEvery;
        FPace->Reached();
    }
    if (id == kMaxNodes) {
        throw std::length_error("too many nodes");
    }
    FStore.FRecords.Ensure(id);
    // Up to the end of what the last page has committed, never past the highest id.
    FRoomEnd = static_cast<TNodeId>(
        std::min({FStore.FRecords.CommittedEnd(id), FPaceAt, std::uint64_t{kMaxNodes}}));
}

void TNodeStore::TBuilder::StackRoom() {
    FStack.reserve(FStack.size() + 1); // so that push_back cannot throw after the allocation
    FStack.push_back(std::make_unique_for_overwrite<TNodeRecord[]>(std::size_t{kStackMask} + 1));
    FStackRoomEnd = static_cast<std::uint32_t>(FStack.size() << kStackBits);
}

void TNodeStore::TBuilder::FirstChild(TFrame& frame) {
    if (&frame != FFrames.get()) {
        TFrame& parent = *(&frame - 1);
        parent.Nested = true;
        // Only the parent can be writing its children where they go: a container between
        // them would have taken that over with its first child.
        assert(FDirect == nullptr || FDirect == &parent);
        if (FDirect == &parent) {
            // Its children so far (the last of them this frame's node) wait on the stack now,
            // until it closes, since this frame's children take the ids after them.
            const std::uint32_t moving = FStore.FEnd - parent.Start;
            while (FStackRoomEnd - FStackTop < moving + 1) {
                StackRoom();
            }
            for (std::uint32_t i = 0; i < moving; ++i) {
                Stacked(FStackTop + i) = FStore.FRecords[parent.Start + i]; // a few
            }
            FStore.FEnd = parent.Start;
            parent.Start = FStackTop;
            FStackTop += moving;
            FDirect = nullptr;
        }
        assert(FStackTop > parent.Start);
        TNodeRecord& own = Stacked(FStackTop - 1);
        const std::uint32_t block = FStore.FBlockEnd;
        if (block < FBlockRoomEnd && own.Value != 0 && own.Value == FStore.FCommonValues[0]) {
            // A new store takes blocks one after the other: up to the end of what is
            // committed, the next goes right after the last (what AttachBlock does).
            FStore.FBlockEnd = block + 1;
            FStore.FBlocks[block] = TBlock{kNoNode, kNoNode, 0, frame.Level};
            own.Value = block;
            own.Flags = static_cast<std::uint8_t>(own.Flags & ~kOwnValue);
            own.Up |= kHasBlock;
            frame.Block = block;
        } else {
            frame.Block = FStore.AttachBlock(own, frame.Level);
            FBlockRoomEnd = FStore.FBlockFree == kNoBlock
                                ? static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                      FStore.FBlocks.CommittedEnd(frame.Block), kBlockMask))
                                : 0;
        }
        if (FNested[frame.RowIndex]) {
            if (FStackTop >= FStackRoomEnd) {
                StackRoom();
            }
            frame.Start = FStackTop;
            return;
        }
    }
    FDirect = &frame;
    frame.Start = FStore.FEnd;
}

void TNodeStore::TBuilder::Place(TFrame& frame) noexcept {
    if (frame.Count == 0) {
        return; // no block: an empty container is a leaf
    }
    FNested[frame.RowIndex] = frame.Nested;
    TBlock& b = FStore.B(frame.Block);
    b.Children = frame.Count;
    if (&frame == FDirect) {
        b.First = frame.Start;
        FStore.FRecords[frame.Start + frame.Count - 1].Up |= kLastInBlock;
        FDirect = nullptr;
        return;
    }
    // The ids of these children are known now, and with them the parents of their blocks.
    // Copied in runs that end where a chunk of the stack or a page of records does.
    TNodeId id = FStore.FEnd;
    b.First = id;
    for (std::uint32_t at = frame.Start; at < FStackTop;) {
        const std::uint32_t run = std::min({FStackTop - at, kStackMask + 1 - (at & kStackMask),
                                            TRecords::kMask + 1 - (id & TRecords::kMask)});
        const TNodeRecord* from = &Stacked(at);
        TNodeRecord* to = &FStore.FRecords[id];
        for (std::uint32_t i = 0; i < run; ++i) {
            to[i] = from[i];
            if (from[i].Up & kHasBlock) {
                FStore.B(from[i].Value).Parent = id + i;
            }
        }
        at += run;
        id += run;
    }
    FStore.FRecords[id - 1].Up |= kLastInBlock;
    FStore.FEnd = id;
    FStackTop = frame.Start;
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
    if (FDirect) {
        FDirect = frames.get() + (FDirect - FFrames.get());
    }
    FFrames = std::move(frames);
    FFramesEnd = FFrames.get() + room;
}

void TNodeStore::TBuilder::Finish() noexcept {
    if (FDone) {
        return;
    }
    FDone = true;
    // The innermost first, so that each container's block is placed before its parent's.
    for (;; --FTop) {
        Place(*FTop);
        if (FTop == FFrames.get()) {
            break;
        }
    }
    assert(FStore.FEnd == FNext && FStackTop == 0);
    FStore.FCount = FNext - 1;
    // The containers' serials are no nodes of the store.
    FStore.FWideParent = kNoNode;
    FStack.clear();
    FStack.shrink_to_fit();
    ++FStore.FChangeCount;
    ++FStore.FStructureChangeCount;
}
