#include "json/TJSONarena.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "json/TJSONbase.h"
#include "json/TJSONcustomlist.h"

struct TJSONarena::TChunk {
    TJSONarena* Owner;
    TChunk* Next;
};

struct alignas(16) TJSONarena::TBig {
    TBig* Prev;
    TBig* Next;
};

namespace {

constexpr std::size_t kMaxAlign = 16;

char* AlignUp(char* p, std::size_t align) {
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((v + align - 1) & ~(std::uintptr_t(align) - 1));
}

} // namespace

TJSONarena::TChunk* TJSONarena::MapChunk() {
    // Map twice the size and keep the aligned middle, so that Of() can mask an address.
    const std::size_t span = 2 * kChunkSize;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (begin + kChunkSize - 1) & ~(std::uintptr_t(kChunkSize) - 1);
    if (start > begin) {
        munmap(raw, start - begin);
    }
    const std::uintptr_t tail = begin + span - (start + kChunkSize);
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(start + kChunkSize), tail);
    }
    return reinterpret_cast<TChunk*>(start);
}

TJSONarena* TJSONarena::Create() {
    TChunk* chunk = MapChunk();
    char* base = reinterpret_cast<char*>(chunk);
    char* place = AlignUp(base + sizeof(TChunk), alignof(TJSONarena));
    auto* arena = ::new (place) TJSONarena();
    chunk->Owner = arena;
    chunk->Next = nullptr;
    arena->FChunks = chunk;
    arena->FCur = place + sizeof(TJSONarena);
    arena->FEnd = base + kChunkSize;
    arena->FReserved = kChunkSize;
    return arena;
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
    TChunk* chunk = arena->FChunks;
    arena->~TJSONarena();
    // The arena itself sits in the first chunk, which is the last in the list.
    while (chunk) {
        TChunk* next = chunk->Next;
        munmap(chunk, kChunkSize);
        chunk = next;
    }
}

TJSONarena* TJSONarena::Of(const void* value) noexcept {
    const auto v = reinterpret_cast<std::uintptr_t>(value);
    return reinterpret_cast<const TChunk*>(v & ~(std::uintptr_t(kChunkSize) - 1))->Owner;
}

void* TJSONarena::Allocate(std::size_t size, std::size_t align) {
    char* p = AlignUp(FCur, align);
    if (size < kBigBlock && p <= FEnd && size <= static_cast<std::size_t>(FEnd - p)) {
        FCur = p + size;
        FLast = p;
        return p;
    }
    return AllocateSlow(size, align);
}

void* TJSONarena::AllocateSlow(std::size_t size, std::size_t align) {
    if (size >= kBigBlock || align > kMaxAlign) {
        return AllocateBig(size);
    }
    TChunk* chunk = MapChunk();
    chunk->Owner = this;
    // Keep the arena's own chunk last, so Destroy can unmap it after everything else.
    chunk->Next = FChunks;
    FChunks = chunk;
    FReserved += kChunkSize;
    char* base = reinterpret_cast<char*>(chunk);
    char* p = AlignUp(base + sizeof(TChunk), align);
    FCur = p + size;
    FEnd = base + kChunkSize;
    FLast = p;
    return p;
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
