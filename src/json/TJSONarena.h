#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TJSONbase;

// The memory of one parsed document: every value, child array, member, index node and decoded
// text comes from here, and the input text the document refers to is kept here too. Freeing
// the document's root releases it all in one step; no value is destroyed one by one.
//
// Small blocks come from chunks that grow from kFirstChunk to kMaxChunk bytes; blocks of
// kBigBlock bytes and more are separate allocations. Nothing is freed before the arena goes,
// except that the most recent small block can shrink or grow in place. Values live in chunks
// only, and Of() finds the arena of a value from its address (through a process-wide table of
// chunks, so it is meant for the rare paths: changing or freeing parsed values).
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

    // Bytes taken from the system (chunks and big blocks).
    std::size_t BytesReserved() const noexcept { return FReserved; }

private:
    struct TChunk;
    struct TBig;

    TJSONarena() = default;
    ~TJSONarena() = default;
    void* AllocateSlow(std::size_t size, std::size_t align);
    void* AllocateBig(std::size_t size);

    char* FCur = nullptr;
    char* FEnd = nullptr;
    char* FLast = nullptr; // start of the most recent small block
    TChunk* FChunks = nullptr;
    TBig* FBigs = nullptr;
    std::size_t FNextChunk = kFirstChunk;
    TJSONbase* FRoot = nullptr;
    bool FHasHeapValues = false;
    std::size_t FReserved = 0;
    std::string FOwnedText;
};
