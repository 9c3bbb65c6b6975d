#include "json/TJSONarena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "json/TJSONbase.h"
#include "json/TJSONcustomlist.h"

struct alignas(16) TJSONarena::TChunk {
    TChunk* Next;
    std::size_t Size;
};

struct alignas(16) TJSONarena::TBig {
    TBig* Prev;
    TBig* Next;
};

namespace {

// Which arena owns which chunk: start address -> (end address, arena).
struct TChunkTable {
    std::mutex Lock;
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
    if (arena->FChunks) {
        TChunkTable& table = Table();
        const std::lock_guard<std::mutex> guard(table.Lock);
        for (TChunk* chunk = arena->FChunks; chunk; chunk = chunk->Next) {
            table.Chunks.erase(reinterpret_cast<std::uintptr_t>(chunk));
        }
    }
    for (TChunk* chunk = arena->FChunks; chunk;) {
        TChunk* next = chunk->Next;
        std::free(chunk);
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
    auto* chunk = static_cast<TChunk*>(std::malloc(chunkSize));
    if (!chunk) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(chunk);
    try {
        TChunkTable& table = Table();
        const std::lock_guard<std::mutex> guard(table.Lock);
        table.Chunks.emplace(start, std::make_pair(start + chunkSize, this));
    } catch (...) {
        std::free(chunk);
        throw;
    }
    chunk->Next = FChunks;
    chunk->Size = chunkSize;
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
    if (size > SIZE_MAX - sizeof(TBig)) {
        throw std::bad_alloc();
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

void* TJSONarena::Reallocate(void* block, std::size_t oldSize, std::size_t newSize,
                             std::size_t align) {
    if (!block) {
        return Allocate(newSize, align);
    }
    if (oldSize >= kBigBlock && newSize >= kBigBlock) {
        TBig* big = static_cast<TBig*>(block) - 1;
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
