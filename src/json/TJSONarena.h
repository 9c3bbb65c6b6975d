#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TJSONbase;

// The memory of one parsed document: every value, child array, member, index node and decoded
// text comes from here, and the input text the document refers to is kept here too. Freeing
// the document's root releases it all in one step; no value is destroyed one by one.
//
// Small blocks come from chunks that grow from kFirstChunk to kMaxChunk bytes; blocks of
// kBigBlock bytes and more are separate allocations (mapped on huge pages from kHugeChunk on).
// Nothing is freed before the arena goes, except that the most recent small block can shrink
// or grow in place, and that ReleaseBehind gives back what a single pass over the document has
// left behind. Values live in chunks only, and Of() finds the arena of a value from its address
// (through a process-wide table of chunks, so it is meant for the rare paths: changing or
// freeing parsed values).
class TJSONarena {
public:
    static constexpr std::size_t kFirstChunk = std::size_t(16) << 10;
    static constexpr std::size_t kMaxChunk = std::size_t(4) << 20;
    // Chunks from this size on are mapped on their own and may use huge pages, which a large
    // document faults in far faster.
    static constexpr std::size_t kHugeChunk = std::size_t(2) << 20;
    static constexpr std::size_t kBigBlock = std::size_t(32) << 10;

    static TJSONarena* Create();
    // Releases the heap values that were added to the document, then all memory.
    static void Destroy(TJSONarena* arena) noexcept;
    // The arena of a value it made.
    static TJSONarena* Of(const void* value) noexcept;

    void* Allocate(std::size_t size, std::size_t align) {
        const std::size_t pad = (0 - reinterpret_cast<std::uintptr_t>(FCur)) & (align - 1);
        if (size < kBigBlock && pad + size <= static_cast<std::size_t>(FEnd - FCur)) {
            FLast = FCur + pad;
            FCur = FLast + size;
            return FLast;
        }
        return AllocateSlow(size, align);
    }
    char* AllocateText(std::size_t size) { return static_cast<char*>(Allocate(size, 1)); }
    // `oldSize` must be the size the block was allocated (or last reallocated) with.
    void* Reallocate(void* block, std::size_t oldSize, std::size_t newSize, std::size_t align);
    // Gives the unused tail of the most recent small block back.
    void Shrink(void* block, std::size_t oldSize, std::size_t newSize) noexcept;

    // A text the document keeps alive (its input, when it was handed over).
    std::string& OwnedText() noexcept { return FOwnedText; }

    TJSONbase* Root() const noexcept { return FRoot; }
    void SetRoot(TJSONbase* root) noexcept { FRoot = root; }
    // Called when a heap value is put into one of the document's containers.
    void MarkHeapValues() noexcept { FHasHeapValues = true; }
    bool HasHeapValues() const noexcept { return FHasHeapValues; }
    // What `delete` does to a value of this arena (see TJSONbase).
    void Release(TJSONbase* value) noexcept;

    // Bytes taken from the system (chunks and big blocks), less what was released.
    std::size_t BytesReserved() const noexcept { return FReserved; }

    // For a reader that turns a freshly parsed document into something else in one pass in
    // text order (depth first, children in order) and never goes back: `value` is the scalar
    // it has just finished with and `text` where that value (or its member name, whichever
    // comes first) starts in the input. Gives back the chunks made before the one holding
    // `value`, and the whole huge pages of the input text before `text` (when the document
    // refers to a text it read itself). Safe because the parser allocates in text order: a
    // scalar's bytes right before it, a container's lists and the container itself right after
    // its last child, so everything a later step of such a pass reads lies at or after `value`
    // and `text`. Does nothing for a document that got heap values. Afterwards the document
    // must only be read further on and then freed: nothing before `value` may be reached.
    void ReleaseBehind(const void* value, const char* text) noexcept;

private:
    struct TChunk;
    struct TBig;
    struct TMapped {
        char* Base;
        std::size_t Size;
        std::size_t Released; // bytes at the start already given back
    };

    TJSONarena() = default;
    ~TJSONarena() = default;
    void* AllocateSlow(std::size_t size, std::size_t align);
    void* AllocateBig(std::size_t size);
    void ReleaseChunks(std::size_t end) noexcept;

    char* FCur = nullptr;
    char* FEnd = nullptr;
    char* FLast = nullptr;        // start of the most recent small block
    std::vector<TChunk*> FChunks; // in the order they were made
    std::size_t FReleased = 0;    // chunks before this one are given back
    TBig* FBigs = nullptr;        // heap blocks
    std::vector<TMapped> FMapped; // mapped blocks
    std::size_t FNextChunk = kFirstChunk;
    TJSONbase* FRoot = nullptr;
    bool FHasHeapValues = false;
    std::size_t FReserved = 0;
    std::string FOwnedText;
};
