#pragma once

#include "tree/TNodeStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Fills an empty store with a document in document order, as a parser reads it: a container's
// node, then its children up to the container's Close. The store ends up compact: each
// container's children are one block of consecutive ids, their links implicit (see
// TNodeStore::TNodeRecord). It holds what the same AppendChild calls would give it (links,
// sibling indices, levels, the handles of names and texts), every node visible, collapsed and
// shown, but not their ids: a container's children take theirs when it closes, after those
// of its descendants, so ids do not follow the document's order. None of what each append
// into a shown tree must do is done (checking the parent, telling observers, waiting for
// readers).
//
// The children of open containers wait on a stack (or, for the innermost container whose
// children are all leaves so far, are written where they go), so a build needs no more
// memory than the store it makes and the children of the open containers.
//
// Until Finish nobody but the builder may use the store, and only from one thread. A build
// that stops early, on a parse that fails or an exception, leaves a store with the nodes added
// so far once finished (Finish closes what is still open, and the destructor finishes), ready
// for any use. Add and Open raise what appending raises (std::bad_alloc, std::length_error),
// with nothing half made; Close and Finish cannot fail.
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
    [[gnu::always_inline]] void Add(std::string_view name, std::string_view value,
                                    std::uint8_t type) {
        const TNameId nameRef = NameRef(name);
        Stage(nameRef, ValueRef(value), type, 0);
    }
    // The same with the number's original text (see OriginalNumber); empty: none.
    void Add(std::string_view name, std::string_view value, std::uint8_t type,
             std::string_view original) {
        if (original.empty()) {
            Add(name, value, type);
            return;
        }
        const TNameId nameRef = NameRef(name);
        Stage(nameRef, FStore.FTexts.AddPair(value, original), type, kHasOriginal);
    }
    // Add for a number, its value text and original (empty: none) with
    // TTextArena::kPadded readable bytes from their starts.
    [[gnu::always_inline]] void AddNumber(std::string_view name, std::string_view value,
                                          std::string_view original) {
        const TNameId nameRef = NameRef(name);
        if (original.empty()) {
            // Of the common values only "0" is a number's.
            const int common = value.size() == 1 ? CommonValue(value) : -1;
            Stage(nameRef, common >= 0 ? FStore.CommonRef(common) : FStore.FTexts.AddPadded(value),
                  jsNumber, 0);
            return;
        }
        Stage(nameRef, FStore.FTexts.AddPaddedPair(value, original), jsNumber, kHasOriginal);
    }
    // Appends a node as Add does and opens it: what is added next goes below it, up to Close.
    [[gnu::always_inline]] void Open(std::string_view name, std::string_view value,
                                     std::uint8_t type) {
        if (FTop + 1 == FFramesEnd) {
            GrowFrames(); // before the node: it may fail
        }
        const TNameId nameRef = NameRef(name);
        // An element's members are most like those of the elements before it, which share
        // the name above them.
        const TNameId key = nameRef != 0 ? nameRef : FTop->Key;
        const std::uint32_t rowIndex = RowIndex(key);
        TCousin* const row = FStore.CousinRow(rowIndex); // before the node too
        Stage(nameRef, ValueRef(value), type, 0);
        const TFrame& parent = *FTop;
        TFrame& frame = *++FTop;
        frame = TFrame{};
        frame.Serial = ++FSerial;
        frame.Key = key;
        frame.Level = parent.Level + 1;
        frame.RowIndex = rowIndex;
        frame.Row = row;
    }
    // Closes the innermost open container (none: nothing happens).
    void Close() noexcept {
        if (FTop != FFrames.get()) {
            Place(*FTop);
            --FTop;
        }
    }
    // The children of the innermost open container so far.
    std::uint32_t ChildCount() const noexcept { return FTop->Count; }
    // Ends the build (also when containers are still open, which it closes): the store is
    // ready for any use. Nothing may be added afterwards.
    void Finish() noexcept;

private:
    struct TFrame {
        std::uint32_t Block = kNoBlock; // its children's, taken with the first
        std::uint32_t Count = 0;
        // Where its children are: at the ids from here on while it is FDirect, else on the
        // stack from here on.
        std::uint32_t Start = 0;
        std::uint32_t Serial = 0; // tells the containers apart for the names of a wide one
        TNameId Key = 0;          // of its row of cousins
        std::int32_t Level = 0;   // of the children
        std::uint32_t RowIndex = 0;
        bool Nested = false;    // a child of its has children
        TCousin* Row = nullptr; // the cousins of the children
    };
    // The stack of children waiting for their container's Close, in chunks that never move.
    static constexpr unsigned kStackBits = 16;
    static constexpr std::uint32_t kStackMask = (std::uint32_t{1} << kStackBits) - 1;

    [[gnu::always_inline]] TNameId NameRef(std::string_view name) {
        if (name.empty()) {
            return 0;
        }
        return FTop->Count < kCousins ? FStore.InternCousin(FTop->Row[FTop->Count], name)
                                      : FStore.InternWide(FTop->Serial, FTop->Count, name);
    }
    [[gnu::always_inline]] TTextRef ValueRef(std::string_view value) {
        const int common = CommonValue(value);
        return common >= 0 ? FStore.CommonRef(common) : FStore.FTexts.Add(value);
    }

    [[gnu::always_inline]] void Stage(TNameId name, TTextRef value, std::uint8_t type,
                                      std::uint8_t flags) {
        if (FNext >= FRoomEnd) {
            MakeRoom();
        }
        TFrame& top = *FTop;
        if (&top != FDirect) {
            if (top.Count == 0) {
                FirstChild(top); // before the node: it may fail
            } else if (FStackTop >= FStackRoomEnd) {
                StackRoom();
            }
        }
        const TNodeRecord r{top.Block, name, value, type,
                            static_cast<std::uint8_t>(kInUse | kVisible | kShown | flags)};
        if (&top == FDirect) {
            FStore.FRecords[FStore.FEnd++] = r;
        } else {
            Stacked(FStackTop++) = r;
        }
        ++top.Count;
        ++FNext;
    }
    TNodeRecord& Stacked(std::uint32_t at) const {
        return FStack[at >> kStackBits][at & kStackMask];
    }
    // The row of cousins for a key: the top bits of a multiple, which spread the consecutive
    // handles of names over every row.
    static std::uint32_t RowIndex(TNameId key) {
        static_assert(kCousinRows == 64);
        return (key * 0x9E3779B1u) >> 26;
    }
    // Gives `frame` (the innermost) its block and makes it FDirect; the children written
    // where they go of the one before, its parent, go to the stack first.
    [[gnu::noinline]] void FirstChild(TFrame& frame);
    // Room on the stack for one more, or raises.
    [[gnu::noinline]] void StackRoom();
    // Tells the pace when its time has come; commits memory for the next record, or raises.
    [[gnu::noinline]] void MakeRoom();
    // Room for one more open container, or raises.
    [[gnu::noinline]] void GrowFrames();
    // Gives the children of `frame`, which closes, their ids, and writes its block.
    void Place(TFrame& frame) noexcept;

    TNodeStore& FStore;
    std::unique_ptr<TFrame[]> FFrames; // the open containers, the top level first
    TFrame* FTop = nullptr;            // the innermost
    TFrame* FFramesEnd = nullptr;      // the end of the room for them
    TFrame* FDirect = nullptr;         // the one whose children are written where they go
    std::vector<std::unique_ptr<TNodeRecord[]>> FStack;
    std::uint32_t FStackTop = 0;
    std::uint32_t FStackRoomEnd = 0; // the stack has room below this
    std::uint32_t FBlockRoomEnd = 0; // blocks below this one go without a look
    std::uint32_t FSerial = 0;
    // By row of cousins: whether the last container of that row had a child with children of
    // its own. Such a container's children go to the stack from the first: written where
    // they go, they would have to move there when that child's children come.
    std::array<bool, kCousinRows> FNested{};
    // One more than the nodes added: the highest id a node added next may take.
    TNodeId FNext = 1;
    TNodeId FRoomEnd = 0; // ids below this have memory, and the pace is not due
    TPace* FPace;
    std::uint32_t FEvery;
    std::uint64_t FPaceAt; // the FNext whose adding tells the pace next
    bool FDone = false;
};
