#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// A handle to a text in a TTextArena; 0 is the empty text.
using TTextRef = std::uint64_t;

// Append-only store of texts in large chunks: adding never moves a text already stored, costs no
// allocation per text, and a document's texts are released in one step. Texts are not freed one
// by one; a text that is replaced simply stays until Clear.
//
// Chunks grow from 64 KiB to 4 MiB, so a small document holds little; chunks from 2 MiB on are
// mapped on huge pages, which a large document faults in far faster.
class TTextArena {
public:
    TTextArena();
    ~TTextArena();
    TTextArena(const TTextArena&) = delete;
    TTextArena& operator=(const TTextArena&) = delete;

    TTextRef Add(std::string_view text) {
        // The common case inline: a short text that fits the chunk being filled.
        const std::size_t size = text.size();
        if (size - 1 < 0x7f && FCurSize - FUsed > size) {
            char* p = FCurData + FUsed;
            *p = static_cast<char>(size);
            std::memcpy(p + 1, text.data(), size);
            const TTextRef ref = FCurBase | FUsed;
            FUsed += size + 1;
            return ref;
        }
        return AddSlow(text);
    }
    // Stores `first` with `second` right behind it: Get gives `first`, Second gives `second`.
    // Never 0, even for two empty texts, so that the pair can be told from "no text".
    TTextRef AddPair(std::string_view first, std::string_view second);

    // The text behind `ref`; valid until Clear.
    std::string_view Get(TTextRef ref) const {
        if (ref == 0) {
            return {};
        }
        return Read(At(ref));
    }
    // Where the text of `ref` (not 0) is stored, for Read: a pointer instead of a ref.
    const unsigned char* Address(TTextRef ref) const { return At(ref); }
    // The text stored at an Address.
    static std::string_view Read(const unsigned char* p) {
        // Length prefix: 7 bits a byte, low bits first.
        std::size_t size = 0;
        for (unsigned shift = 0;; shift += 7) {
            const unsigned char b = *p++;
            size |= static_cast<std::size_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                break;
            }
        }
        return {reinterpret_cast<const char*>(p), size};
    }
    // The second text of a ref made by AddPair.
    std::string_view Second(TTextRef ref) const {
        const std::string_view first = Read(At(ref));
        return Read(reinterpret_cast<const unsigned char*>(first.data() + first.size()));
    }

    // Drops every text and releases the memory.
    void Clear();

    // Bytes held in chunks.
    std::size_t BytesReserved() const { return FReserved; }

private:
    struct TChunk {
        char* Data;
        std::size_t Size;
        bool Mapped;
    };

    const unsigned char* At(TTextRef ref) const {
        return reinterpret_cast<const unsigned char*>(FChunks[(ref >> 32) - 1].Data +
                                                      static_cast<std::uint32_t>(ref));
    }
    TTextRef AddSlow(std::string_view text);
    char* Allocate(std::size_t size, TTextRef& ref);
    char* NewChunk(std::size_t size, bool mayMap);
    void FreeAll() noexcept;

    std::vector<TChunk> FChunks;
    std::size_t FCurrent = 0;  // index + 1 of the chunk being filled, 0 when none
    std::size_t FUsed = 0;     // bytes used in that chunk
    std::size_t FNextSize = 0; // size of the next chunk to fill
    char* FCurData = nullptr;  // the chunk being filled, its size, the ref of its first byte
    std::size_t FCurSize = 0;
    TTextRef FCurBase = 0;
    std::size_t FReserved = 0;
};
