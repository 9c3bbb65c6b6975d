#include "tree/TTextArena.h"

#include <cstring>
#include <stdexcept>

namespace {

// Chunks are large enough that a 100 MB document needs only about a hundred of them, and small
// enough that the unused tail of the last one does not matter.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;
// A text this big gets a chunk of its own instead of wasting the rest of the current one.
constexpr std::size_t kOwnChunkFrom = kChunkSize / 4;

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
TTextArena::~TTextArena() = default;

char* TTextArena::Allocate(std::size_t size, TTextRef& ref) {
    if (size >= kOwnChunkFrom) {
        FChunks.push_back(std::make_unique_for_overwrite<char[]>(size));
        FReserved += size;
        ref = static_cast<TTextRef>(FChunks.size()) << 32;
        return FChunks.back().get();
    }
    if (FCurrent == 0 || kChunkSize - FUsed < size) {
        FChunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
        FReserved += kChunkSize;
        FCurrent = FChunks.size();
        FUsed = 0;
    }
    ref = (static_cast<TTextRef>(FCurrent) << 32) | FUsed;
    char* p = FChunks[FCurrent - 1].get() + FUsed;
    FUsed += size;
    return p;
}

TTextRef TTextArena::Add(std::string_view text) {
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

void TTextArena::Clear() {
    std::vector<std::unique_ptr<char[]>>().swap(FChunks);
    FCurrent = 0;
    FUsed = 0;
    FReserved = 0;
}
