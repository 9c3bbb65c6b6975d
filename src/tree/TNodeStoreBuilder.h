#pragma once

#include "tree/TNodeStore.h"

#include <cstdint>
#include <memory>
#include <string_view>

// Fills an empty store with a document in document order, as a parser reads it: a container's
// node, then its children up to the container's Close. The store ends up with what the same
// AppendChild calls would give it (ids, links, sibling indices, levels, the handles of names
// and texts), every node visible, collapsed and shown, but none of what each append into a
// shown tree must do (checking the parent, telling observers, waiting for readers, looking up
// the parent and its first and last child): the builder keeps them at hand for each open
// container.
//
// Until Finish nobody but the builder may use the store, and only from one thread. Every call
// leaves the links whole, so a build that stops early, on a parse that fails or an exception,
// leaves a store with the nodes added so far, ready for any use once finished. Raises what
// appending raises (std::bad_alloc, std::length_error), with nothing half made.
class TNodeStore::TBuilder {
public:
    // Told each time so many more nodes are in, when the next one is about to be added (so
    // that every text a caller handed for the nodes in is stored by then).
    class TPace {
    public:
        virtual ~TPace() = default;
        virtual void Reached() noexcept = 0;
    };

    // `store` must be empty (new or cleared), with no observer and no bracket open; otherwise
    // std::invalid_argument. `pace` (when given) is told every `every` nodes (more than 0).
    explicit TBuilder(TNodeStore& store, TPace* pace = nullptr, std::uint32_t every = 0);
    ~TBuilder() { Finish(); }
    TBuilder(const TBuilder&) = delete;
    TBuilder& operator=(const TBuilder&) = delete;

    // Appends a node as the last child of the innermost open container (the top level when
    // none is open).
    [[gnu::always_inline]] TNodeId Add(std::string_view name, std::string_view value,
                                       std::uint8_t type) {
        const TNameId nameRef = NameRef(name);
        return Link(nameRef, ValueRef(value), type, 0);
    }
    // The same with the number's original text (see OriginalNumber); empty: none.
    TNodeId Add(std::string_view name, std::string_view value, std::uint8_t type,
                std::string_view original) {
        if (original.empty()) {
            return Add(name, value, type);
        }
        const TNameId nameRef = NameRef(name);
        return Link(nameRef, FStore.FTexts.AddPair(value, original), type, kHasOriginal);
    }
    // Add for a number, its value text and original (empty: none) with
    // TTextArena::kPadded readable bytes from their starts.
    TNodeId AddNumber(std::string_view name, std::string_view value, std::string_view original) {
        const TNameId nameRef = NameRef(name);
        if (original.empty()) {
            // Of the common values only "0" is a number's.
            const int common = value.size() == 1 ? CommonValue(value) : -1;
            return Link(nameRef,
                        common >= 0 ? FStore.CommonRef(common) : FStore.FTexts.AddPadded(value),
                        jsNumber, 0);
        }
        return Link(nameRef, FStore.FTexts.AddPaddedPair(value, original), jsNumber, kHasOriginal);
    }
    // Appends a node as Add does and opens it: what is added next goes below it, up to Close.
    [[gnu::always_inline]] TNodeId Open(std::string_view name, std::string_view value,
                                        std::uint8_t type) {
        if (FTop + 1 == FFramesEnd) {
            GrowFrames(); // before the node: it may fail
        }
        const TNameId nameRef = NameRef(name);
        // An element's members are most like those of the elements before it, which share
        // the name above them.
        const TNameId key = nameRef != 0 ? nameRef : FTop->Key;
        TCousin* const row = RowFor(key); // before the node too
        const TNodeId node = Link(nameRef, ValueRef(value), type, 0);
        const TFrame& parent = *FTop;
        TFrame& frame = *++FTop;
        frame.Node = node;
        frame.Last = kNoNode;
        frame.Count = 0;
        frame.Key = key;
        frame.Depth = static_cast<std::uint16_t>(parent.Depth + 1);
        frame.Record = parent.LastRecord;
        frame.Row = row;
        return node;
    }
    // Closes the innermost open container (none: nothing happens).
    void Close() noexcept {
        if (FTop != FFrames.get()) {
            --FTop;
        }
    }
    // The children of the innermost open container so far.
    std::uint32_t ChildCount() const noexcept { return FTop->Count; }
    // Ends the build (also when containers are still open): the store is ready for any use.
    // Nothing may be added afterwards.
    void Finish() noexcept;

private:
    struct TFrame {
        TNodeId Node = kRoot;
        TNodeId Last = kNoNode;
        std::uint32_t Count = 0;
        TNameId Key = 0;         // of its row of cousins
        std::uint16_t Depth = 1; // of the children
        TNodeRecord* Record = nullptr;
        TSideRecord* Side = nullptr; // given with the first child
        TNodeRecord* FirstRecord = nullptr;
        TNodeRecord* LastRecord = nullptr;
        TCousin* Row = nullptr; // the cousins of the children
    };

    [[gnu::always_inline]] TNameId NameRef(std::string_view name) {
        if (name.empty()) {
            return 0;
        }
        return FTop->Count < kCousins ? FStore.InternCousin(FTop->Row[FTop->Count], name)
                                      : FStore.InternWide(FTop->Node, FTop->Count, name);
    }
    [[gnu::always_inline]] TTextRef ValueRef(std::string_view value) {
        const int common = CommonValue(value);
        return common >= 0 ? FStore.CommonRef(common) : FStore.FTexts.Add(value);
    }

    [[gnu::always_inline]] TNodeId Link(TNameId name, TTextRef value, std::uint8_t type,
                                        std::uint8_t flags) {
        if (FStore.FEnd >= FRoomEnd) {
            MakeRoom();
        }
        TFrame& top = *FTop;
        if (top.Last == kNoNode) {
            // Before the node: it may fail.
            top.Side = NewSide(top.Node, *top.Record, static_cast<std::uint16_t>(top.Depth - 1));
        }
        const TNodeId id = FStore.FEnd++;
        ++FStore.FCount;
        TNodeRecord& r = *FRecord++;
        // Records go to memory nothing has read yet: ask for the lines a little ahead (past
        // the committed end the hint is dropped, it never faults).
        __builtin_prefetch(&r + 8, 1);
        r.Up = top.Node;
        r.Prev = top.Last != kNoNode ? top.Last : id;
        r.Next = kNoNode;
        r.Index = top.Count;
        r.Name = name;
        r.Value = value;
        r.Type = type;
        r.Flags = static_cast<std::uint8_t>(kInUse | kVisible | kShown | flags);
        // The parent and its first child are written each time, while their lines are
        // likely still in the cache, not once at the end, when they no longer are.
        if (top.Last != kNoNode) {
            top.LastRecord->Next = id;
            top.FirstRecord->Prev = id;
        } else {
            top.FirstRecord = &r;
            top.Record->Value = id; // the first child
        }
        top.Last = id;
        top.LastRecord = &r;
        top.Side->Children = ++top.Count;
        return id;
    }
    // The row of cousins for a key: the top bits of a multiple, which spread the consecutive
    // handles of names over every row.
    TCousin* RowFor(TNameId key) {
        static_assert(kCousinRows == 64);
        return FStore.CousinRow((key * 0x9E3779B1u) >> 26);
    }
    // A side record for `r`, the record of `node` (at `depth`), as AttachSide gives it. A new
    // store takes them one after the other, so up to the end of what is committed the next
    // goes right after the last; a value of the node's own goes to the store's way.
    [[gnu::always_inline]] TSideRecord* NewSide(TNodeId node, TNodeRecord& r, std::uint16_t depth) {
        const std::uint32_t side = FStore.FSideEnd;
        if (side >= FSideRoomEnd || r.Value == 0 || r.Value != FStore.FCommonValues[0]) {
            return SideRoom(node, r, depth);
        }
        FStore.FSideEnd = side + 1;
        TSideRecord* const s = FSide++;
        *s = TSideRecord{r.Index, 0, depth};
        r.Value = kNoNode; // the first child
        r.Index = side;
        r.Flags = static_cast<std::uint8_t>(r.Flags & ~kOwnValue);
        r.Up |= kHasSide;
        return s;
    }
    // The same where the store gives the side record (paging and committing for it), and the
    // room after it.
    [[gnu::noinline]] TSideRecord* SideRoom(TNodeId node, TNodeRecord& r, std::uint16_t depth);
    // Tells the pace when its time has come; pages and commits memory for the next record, or
    // raises.
    [[gnu::noinline]] void MakeRoom();
    // Room for one more open container, or raises.
    [[gnu::noinline]] void GrowFrames();

    TNodeStore& FStore;
    std::unique_ptr<TFrame[]> FFrames; // the open containers, the top level first
    TFrame* FTop = nullptr;            // the innermost
    TFrame* FFramesEnd = nullptr;      // the end of the room for them
    TNodeId FRoomEnd = 0;              // records below this id may be written without a look
    TNodeId FCommittedEnd = 0;         // records below this id have memory
    TNodeRecord* FRecord = nullptr;    // the record of the next id, below FRoomEnd
    TSideRecord* FSide = nullptr;      // the next side record, below FSideRoomEnd
    std::uint32_t FSideRoomEnd = 0;    // side records below this one go without a look
    TPace* FPace;
    std::uint32_t FEvery;
    std::uint64_t FPaceAt; // the id whose adding tells the pace next
    bool FDone = false;
};
