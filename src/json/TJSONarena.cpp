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

struct alignas(16) TJSONarena::TChunk {
    TChunk* Next;
    std::size_t Size; // with the low bit set for a mapped chunk
};

struct alignas(16) TJSONarena::TBig {
    TBig* Prev;
    TBig* Next;
    std::size_t Size; // with the header
    bool Mapped;
};

namespace {

// Which arena owns which chunk: start address -> (end address, arena).
struct TChunkTable {
    std::mutex Lock;
    std::map<std::uintptr_t, std::pair<std::uintptr_t, TJSONarena*>> Chunks;
};

void FreeChunk(void* chunk, std::size_t size) {
    if (size & 1) {
        TPageMemory::Unmap(chunk, size & ~std::size_t(1));
    } else {
        std::free(chunk);
    }
}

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
        if (big->Mapped) {
            TPageMemory::Unmap(big, big->Size);
        } else {
            std::free(big);
        }
        big = next;
    }
    if (arena->FChunks) {
        TChunkTable& table = Table();
        const std::lock_guard<std::mutex> guard(table.Lock);
        for (TChunk* chunk = arena->FChunks; chunk; chunk = chunk->Next) {
            table.Chunks.erase(reinterpret_cast<std::uintptr_t>(chunk));
        }
    }
    for (TChunk* chunk = arena->FChunks; chunk;) {
        TChunk* next = chunk->Next;
        FreeChunk(chunk, chunk->Size);
        chunk = next;
    }
    delete arena;
}

TJSONarena* TJSONarena::Of(const void* value) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(value);
    TChunkTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.Lock);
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
    while (chunkSize < sizeof(TChunk) + align + size) {
        chunkSize *= 2;
    }
    bool mapped = false;
    void* memory = nullptr;
    if (chunkSize >= kHugeChunk && chunkSize % kHugeChunk == 0) {
        memory = TPageMemory::Map(chunkSize, true);
        mapped = memory != nullptr;
    }
    if (!memory) {
        memory = std::malloc(chunkSize);
    }
    if (!memory) {
        throw std::bad_alloc();
    }
    auto* chunk = static_cast<TChunk*>(memory);
    const std::size_t sizeTag = chunkSize | (mapped ? 1 : 0);
    const auto start = reinterpret_cast<std::uintptr_t>(chunk);
    try {
        TChunkTable& table = Table();
        const std::lock_guard<std::mutex> guard(table.Lock);
        table.Chunks.emplace(start, std::make_pair(start + chunkSize, this));
    } catch (...) {
        FreeChunk(chunk, sizeTag);
        throw;
    }
    chunk->Next = FChunks;
    chunk->Size = sizeTag;
    FChunks = chunk;
    FReserved += chunkSize;
    if (FNextChunk < kMaxChunk) {
        FNextChunk *= 2;
    }
    FCur = reinterpret_cast<char*>(chunk + 1);
    FEnd = reinterpret_cast<char*>(chunk) + chunkSize;
    return Allocate(size, align);
}

void* TJSONarena::AllocateBig(std::size_t size) {
    if (size > SIZE_MAX - sizeof(TBig) - kHugeChunk) {
        throw std::bad_alloc();
    }
    // A block of huge-page size (the text of a large file, the element list of a long array) is
    // mapped on huge pages, which it fills.
    const std::size_t total = sizeof(TBig) + size;
    bool mapped = false;
    void* memory = nullptr;
    if (total >= kHugeChunk) {
        memory = TPageMemory::Map(total, true);
        mapped = memory != nullptr;
    }
    if (!memory) {
        memory = std::malloc(total);
    }
    if (!memory) {
        throw std::bad_alloc();
    }
    auto* big = static_cast<TBig*>(memory);
    big->Size = total;
    big->Mapped = mapped;
    big->Prev = nullptr;
    big->Next = FBigs;
    if (FBigs) {
        FBigs->Prev = big;
    }
    FBigs = big;
    FReserved += size;
    return big + 1;
}

void* TJSONarena::Reallocate(void* block, std::size_t oldSize, std::size_t newSize,
                             std::size_t align) {
    if (!block) {
        return Allocate(newSize, align);
    }
    if (oldSize >= kBigBlock && newSize >= kBigBlock) {
        TBig* big = static_cast<TBig*>(block) - 1;
        TBig* prev = big->Prev;
        TBig* next = big->Next;
        if (newSize > SIZE_MAX - sizeof(TBig) - kHugeChunk) {
            throw std::bad_alloc();
        }
        const std::size_t total = sizeof(TBig) + newSize;
        TBig* moved;
        if (big->Mapped) {
            // The pages move, no bytes are copied.
            void* memory = mremap(big, big->Size, total, MREMAP_MAYMOVE);
            if (memory == MAP_FAILED) {
                throw std::bad_alloc();
            }
            moved = static_cast<TBig*>(memory);
        } else if (total >= kHugeChunk) {
            void* memory = TPageMemory::Map(total, true);
            if (!memory) {
                throw std::bad_alloc();
            }
            moved = static_cast<TBig*>(memory);
            std::memcpy(moved, big, sizeof(TBig) + oldSize);
            std::free(big);
            moved->Mapped = true;
        } else {
            moved = static_cast<TBig*>(std::realloc(big, total));
            if (!moved) {
                throw std::bad_alloc();
            }
        }
        moved->Size = total;
        (prev ? prev->Next : FBigs) = moved;
        if (next) {
            next->Prev = moved;
        }
        FReserved += newSize - oldSize;
        return moved + 1;
    }
    if (block == FLast && newSize < kBigBlock &&
        newSize <= static_cast<std::size_t>(FEnd - static_cast<char*>(block))) {
        FCur = static_cast<char*>(block) + newSize;
        return block;
    }
    void* moved = Allocate(newSize, align);
    std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
    return moved;
}

void TJSONarena::Shrink(void* block, std::size_t oldSize, std::size_t newSize) noexcept {
    if (block && block == FLast && oldSize < kBigBlock && newSize <= oldSize) {
        FCur = static_cast<char*>(block) + newSize;
    }
}

void TJSONarena::Release(TJSONbase* value) noexcept {
    if (value == FRoot) {
        Destroy(this);
        return;
    }
    if (FHasHeapValues) {
        TJSONcustomlist::ReleaseHeapValues(value);
    }
}
