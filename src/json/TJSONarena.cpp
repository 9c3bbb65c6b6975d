/*
 * Serves small requests by bumping a pointer through malloc'ed or mapped chunks, and hands larger
 * ones to malloc or to mappings of their own. The inline Allocate falls through to AllocateSlow
 * when the current chunk is full; that registers a new chunk in a process-wide table, which Of
 * searches to get from a value's address back to its arena. Destroy gives everything back, but
 * first walks the tree for heap values while its containers are still readable. The table has a
 * lock; an arena's own fields have none, so one arena must not be used from two threads at once.
 */
#include "json/TJSONarena.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "json/TJSONbase.h"
#include "json/TJSONcustomlist.h"
#include "json/TPageMemory.h"

// Header at the start of each chunk. The 16-byte alignment also rounds its size up to a multiple
// of 16, so the first byte handed out after it is 16-aligned.
struct alignas(16) TJSONarena::TChunk {
    std::size_t Size;
    bool Mapped;
};

// Header in front of each malloc'ed big block. The double links let Reallocate unlink or move a
// block without searching the list.
struct alignas(16) TJSONarena::TBig {
    TBig* Prev;
    TBig* Next;
};

namespace {

// Which arena owns which chunk: start address -> (end address, arena).
struct TChunkTable {
    std::mutex Lock;
    // Live chunks never overlap, so the entry with the nearest start at or below an address is the
    // only one that can hold it.
    std::map<std::uintptr_t, std::pair<std::uintptr_t, TJSONarena*>> Chunks;
};

TChunkTable& Table() {
    static TChunkTable* table = new TChunkTable(); // outlives every static document
    return *table;
}

} // namespace

TJSONarena* TJSONarena::Create() {
    return new TJSONarena();
}

void TJSONarena::Destroy(TJSONarena* arena) noexcept {
    if (!arena) {
        return;
    }
    if (arena->FHasHeapValues && arena->FRoot) {
        TJSONcustomlist::ReleaseHeapValues(arena->FRoot);
    }
    for (TBig* big = arena->FBigs; big;) {
        TBig* next = big->Next;
        std::free(big);
        big = next;
    }
    for (const TMapped& block : arena->FMapped) {
        TPageMemory::Unmap(block.Base + block.Released, block.Size - block.Released);
    }
    arena->ReleaseChunks(arena->FChunks.size());
    delete arena;
}

// Gives back chunks FReleased up to `end`. Their pointers stay in FChunks but dangle, so loops
// over it must start at FReleased.
void TJSONarena::ReleaseChunks(std::size_t end) noexcept {
    if (end <= FReleased) {
        return;
    }
    {
        // The entries go before the memory does: once freed, an address may be reused at once by
        // another arena, whose emplace would insert nothing while the old key was still there.
        TChunkTable& table = Table();
        const std::lock_guard<std::mutex> guard(table.Lock);
        for (std::size_t i = FReleased; i < end; ++i) {
            table.Chunks.erase(reinterpret_cast<std::uintptr_t>(FChunks[i]));
        }
    }
    for (std::size_t i = FReleased; i < end; ++i) {
        TChunk* chunk = FChunks[i];
        FReserved -= chunk->Size;
        if (chunk->Mapped) {
            TPageMemory::Unmap(chunk, chunk->Size);
        } else {
            std::free(chunk);
        }
    }
    FReleased = end;
}

TJSONarena* TJSONarena::Of(const void* value) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(value);
    TChunkTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.Lock);
    // upper_bound finds the first chunk starting after the address, so the candidate is the one
    // before it. The end is exclusive: with a chunk from 0x1000 to 0x5000, 0x4FFF matches and
    // 0x5000 gives nil.
    auto it = table.Chunks.upper_bound(address);
    if (it == table.Chunks.begin()) {
        return nullptr;
    }
    --it;
    return address < it->second.first ? it->second.second : nullptr;
}

void* TJSONarena::AllocateSlow(std::size_t size, std::size_t align) {
    if (size >= kBigBlock || align > alignof(TChunk)) {
        return AllocateBig(size);
    }
    std::size_t chunkSize = FNextChunk;
    // The sum covers the header and the worst padding. A first request of 20000 bytes does not fit
    // 16384, so this chunk becomes 32768.
    while (chunkSize < sizeof(TChunk) + align + size) {
        chunkSize *= 2;
    }
    FChunks.reserve(FChunks.size() + 1); // so that nothing throws once the chunk is made
    bool mapped = false;
    void* memory = nullptr;
    if (chunkSize >= kHugeChunk && chunkSize % kHugeChunk == 0) {
        memory = TPageMemory::MapUninitialised(chunkSize, true);
        mapped = memory != nullptr;
    }
    if (!memory) {
        memory = std::malloc(chunkSize);
    }
    if (!memory) {
        throw std::bad_alloc();
    }
    auto* chunk = static_cast<TChunk*>(memory);
    chunk->Size = chunkSize;
    chunk->Mapped = mapped;
    const auto start = reinterpret_cast<std::uintptr_t>(chunk);
    try {
        TChunkTable& table = Table();
        const std::lock_guard<std::mutex> guard(table.Lock);
        table.Chunks.emplace(start, std::make_pair(start + chunkSize, this));
    } catch (...) {
        if (mapped) {
            TPageMemory::Unmap(chunk, chunkSize);
        } else {
            std::free(chunk);
        }
        throw;
    }
    // Cannot throw, thanks to the reserve above. The table and FChunks therefore agree on every
    // path, including the rollback.
    FChunks.push_back(chunk);
    FReserved += chunkSize;
    if (FNextChunk < kMaxChunk) {
        FNextChunk *= 2;
    }
    // The tail of the previous chunk is abandoned. The new chunk was sized for this request, so
    // the Allocate below succeeds without coming back here.
    FCur = reinterpret_cast<char*>(chunk + 1);
    FEnd = reinterpret_cast<char*>(chunk) + chunkSize;
    return Allocate(size, align);
}

void* TJSONarena::AllocateBig(std::size_t size) {
    // Keeps the header plus `size` from wrapping round to a small allocation.
    if (size > SIZE_MAX - sizeof(TBig) - kHugeChunk) {
        throw std::bad_alloc();
    }
    // A block of huge-page size (the text of a large file, the element list of a long array) is
    // mapped on huge pages, which it fills.
    if (size >= kHugeChunk) {
        FMapped.reserve(FMapped.size() + 1);
        void* memory = TPageMemory::MapUninitialised(size, true);
        if (!memory) {
            throw std::bad_alloc();
        }
        FMapped.push_back(TMapped{static_cast<char*>(memory), size, 0});
        FReserved += size;
        return memory;
    }
    auto* big = static_cast<TBig*>(std::malloc(sizeof(TBig) + size));
    if (!big) {
        throw std::bad_alloc();
    }
    big->Prev = nullptr;
    big->Next = FBigs;
    if (FBigs) {
        FBigs->Prev = big;
    }
    FBigs = big;
    FReserved += size;
    return big + 1;
}

// On an exception the old block is still valid and still owned by the arena. On success the old
// pointer must be dropped, since the block may have moved.
void* TJSONarena::Reallocate(void* block, std::size_t oldSize, std::size_t newSize,
                             std::size_t align) {
    if (!block) {
        return Allocate(newSize, align);
    }
    if (oldSize >= kBigBlock && newSize >= kBigBlock) {
        if (newSize > SIZE_MAX - sizeof(TBig) - kHugeChunk) {
            throw std::bad_alloc();
        }
        if (oldSize >= kHugeChunk) {
            // A mapped block: its pages move, no byte is copied.
            for (TMapped& mapped : FMapped) {
                if (mapped.Base == block && mapped.Released == 0) {
                    void* moved = mremap(mapped.Base, mapped.Size, newSize, MREMAP_MAYMOVE);
                    if (moved == MAP_FAILED) {
                        throw std::bad_alloc();
                    }
                    // Unsigned wrap-around makes this right for shrinking too: the difference
                    // wraps, and adding it subtracts.
                    FReserved += newSize - mapped.Size;
                    mapped.Base = static_cast<char*>(moved);
                    mapped.Size = newSize;
                    return moved;
                }
            }
        }
        // What gets here is a malloc'ed block, with its header directly before the bytes.
        TBig* big = static_cast<TBig*>(block) - 1;
        if (newSize >= kHugeChunk) {
            void* moved = AllocateBig(newSize); // mapped
            std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
            (big->Prev ? big->Prev->Next : FBigs) = big->Next;
            if (big->Next) {
                big->Next->Prev = big->Prev;
            }
            FReserved -= oldSize;
            std::free(big);
            return moved;
        }
        // The links are read first because realloc may free the old header; the neighbours are
        // then pointed at the new address.
        TBig* prev = big->Prev;
        TBig* next = big->Next;
        auto* moved = static_cast<TBig*>(std::realloc(big, sizeof(TBig) + newSize));
        if (!moved) {
            throw std::bad_alloc();
        }
        (prev ? prev->Next : FBigs) = moved;
        if (next) {
            next->Prev = moved;
        }
        FReserved += newSize - oldSize;
        return moved + 1;
    }
    // Only the most recent small block has free space right behind it, so it can resize by moving
    // FCur. FLast stays, so it can do so again.
    if (block == FLast && newSize < kBigBlock &&
        newSize <= static_cast<std::size_t>(FEnd - static_cast<char*>(block))) {
        FCur = static_cast<char*>(block) + newSize;
        return block;
    }
    // The old block is not freed here; its bytes stay occupied until the arena goes.
    void* moved = Allocate(newSize, align);
    std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
    return moved;
}

// Shrinking the last block from 100 to 60 bytes hands 40 back to the next Allocate. For an older
// block this does nothing.
void TJSONarena::Shrink(void* block, std::size_t oldSize, std::size_t newSize) noexcept {
    if (block && block == FLast && oldSize < kBigBlock && newSize <= oldSize) {
        FCur = static_cast<char*>(block) + newSize;
    }
}

void TJSONarena::ReleaseBehind(const void* value, const char* text) noexcept {
    if (FHasHeapValues) {
        return; // freeing the document walks it, so all of it must stay
    }
    const auto address = reinterpret_cast<std::uintptr_t>(value);
    for (std::size_t i = FReleased; i < FChunks.size(); ++i) {
        const auto start = reinterpret_cast<std::uintptr_t>(FChunks[i]);
        if (address >= start && address < start + FChunks[i]->Size) {
            // Releases chunks before i, keeping the one that holds `value`. An address in no chunk
            // releases nothing.
            ReleaseChunks(i);
            break;
        }
    }
    if (!text) {
        return;
    }
    for (TMapped& mapped : FMapped) {
        if (text >= mapped.Base && text < mapped.Base + mapped.Size) {
            // Rounds down to a whole huge page: were kHugePage 2 MiB, a text 5 MiB into the block
            // would release the first 4 MiB.
            const std::size_t behind =
                static_cast<std::size_t>(text - mapped.Base) & ~(TPageMemory::kHugePage - 1);
            if (behind > mapped.Released) {
                TPageMemory::Unmap(mapped.Base + mapped.Released, behind - mapped.Released);
                FReserved -= behind - mapped.Released;
                mapped.Released = behind;
            }
            break;
        }
    }
}

void TJSONarena::Release(TJSONbase* value) noexcept {
    if (value == FRoot) {
        // This arena is deleted here, so no member may be touched afterwards.
        Destroy(this);
        return;
    }
    // The memory of a value below the root stays with the arena; only heap values beneath it are
    // freed now.
    if (FHasHeapValues) {
        TJSONcustomlist::ReleaseHeapValues(value);
    }
}
