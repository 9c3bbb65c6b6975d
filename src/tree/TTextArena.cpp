#include "tree/TTextArena.h"

#include "json/TPageMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// The chunks being filled double from the first size to the last; a 100 MB document needs only
// a few dozen of them.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kLastChunk = std::size_t{4} << 20;
// A text this big gets a chunk of its own instead of wasting the rest of the current one.
constexpr std::size_t kOwnChunkFrom = std::size_t{256} << 10;

std::size_t PrefixSize(std::size_t size) {
    std::size_t n = 1;
    while (size >= 0x80) {
        size >>= 7;
        ++n;
    }
    return n;
}

unsigned char* Put(unsigned char* p, std::string_view text) {
    std::size_t size = text.size();
    while (size >= 0x80) {
        *p++ = static_cast<unsigned char>(size | 0x80);
        size >>= 7;
    }
    *p++ = static_cast<unsigned char>(size);
    if (!text.empty()) {
        std::memcpy(p, text.data(), text.size());
    }
    return p + text.size();
}

} // namespace

TTextArena::TTextArena() = default;

TTextArena::~TTextArena() {
    FreeAll();
}

char* TTextArena::NewChunk(std::size_t size, bool mayMap) {
    FChunks.reserve(FChunks.size() + 1); // so that push_back cannot throw after the allocation
    char* data = nullptr;
    bool mapped = false;
    if (mayMap && size >= TPageMemory::kHugePage) {
        data = static_cast<char*>(TPageMemory::MapUninitialised(size, true));
        mapped = data != nullptr;
    }
    if (!data) {
        data = static_cast<char*>(std::malloc(size));
        if (!data) {
            throw std::bad_alloc();
        }
    }
    FChunks.push_back(TChunk{data, size, mapped});
    FReserved += size;
    return data;
}

char* TTextArena::Allocate(std::size_t size, TTextRef& ref) {
    if (size >= kOwnChunkFrom) {
        char* data = NewChunk(size, false);
        ref = static_cast<TTextRef>(FChunks.size()) << 32;
        return data;
    }
    if (FCurrent == 0 || FChunks[FCurrent - 1].Size - FUsed < size) {
        FNextSize = FNextSize == 0 ? kFirstChunk : std::min(FNextSize * 2, kLastChunk);
        FCurData = NewChunk(FNextSize, true);
        FCurSize = FNextSize;
        FCurrent = FChunks.size();
        FCurBase = static_cast<TTextRef>(FCurrent) << 32;
        FUsed = 0;
    }
    ref = (static_cast<TTextRef>(FCurrent) << 32) | FUsed;
    char* p = FChunks[FCurrent - 1].Data + FUsed;
    FUsed += size;
    return p;
}

TTextRef TTextArena::AddSlow(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (FChunks.size() >= 0xffffffffu) {
        throw std::length_error("text arena full");
    }
    TTextRef ref = 0;
    Put(reinterpret_cast<unsigned char*>(Allocate(PrefixSize(text.size()) + text.size(), ref)),
        text);
    return ref;
}

TTextRef TTextArena::AddPair(std::string_view first, std::string_view second) {
    if (FChunks.size() >= 0xffffffffu) {
        throw std::length_error("text arena full");
    }
    TTextRef ref = 0;
    const std::size_t size =
        PrefixSize(first.size()) + first.size() + PrefixSize(second.size()) + second.size();
    Put(Put(reinterpret_cast<unsigned char*>(Allocate(size, ref)), first), second);
    return ref;
}

void TTextArena::FreeAll() noexcept {
    for (const TChunk& chunk : FChunks) {
        if (chunk.Mapped) {
            TPageMemory::Unmap(chunk.Data, chunk.Size);
        } else {
            std::free(chunk.Data);
        }
    }
}

void TTextArena::Clear() {
    FreeAll();
    std::vector<TChunk>().swap(FChunks);
    FCurrent = 0;
    FUsed = 0;
    FNextSize = 0;
    FCurData = nullptr;
    FCurSize = 0;
    FCurBase = 0;
    FReserved = 0;
}
