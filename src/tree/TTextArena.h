#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

// A handle to a text in a TTextArena; 0 is the empty text.
using TTextRef = std::uint32_t;

// Append-only store of texts: adding never moves a text already stored, costs no allocation
// per text, and a document's texts are released in one step. Texts are not freed one by one; a
// text that is replaced simply stays until Clear.
//
// The texts lie one after the other in one range of address space reserved up front (4 GiB,
// which holds no memory until it is filled), so a handle is a 32-bit offset and reading a text
// needs no table. The range still counts against an address-space limit: where one refuses
// 4 GiB, the largest half, quarter, ... it allows is reserved, and filling that raises
// std::bad_alloc. Memory is committed as the texts grow: small steps on small pages for the
// first 8 MiB, so a small document holds little; from there on steps of huge pages. Past the
// first step, each is faulted in on another thread while the texts fill it. Both take memory
// kept by a TPageMemory::TReuse when there is some, and the range may be one an earlier arena
// gave back, with its first steps still committed. Storing more than 4 GiB of texts raises
// std::length_error.
class TTextArena {
public:
    TTextArena() = default;
    ~TTextArena();
    TTextArena(const TTextArena&) = delete;
    TTextArena& operator=(const TTextArena&) = delete;

    TTextRef Add(std::string_view text) {
        // The common case inline: a short text that fits the committed part.
        const std::size_t size = text.size();
        if (size - 1 < 0x7f && FUsed + size < FCommitted) {
            return PutText(text, CopyBytes);
        }
        return AddSlow(text);
    }
    // Stores `first` with `second`: Get gives `first`, Second gives `second`. Never 0, even
    // for two empty texts, so that the pair can be told from "no text". Where `second` begins
    // with `first` and goes on with a printable ASCII byte, as a number's original text often
    // begins with its value text (0.30000000000000004 with 0.3), the bytes are stored once.
    //
    // Shared, the pair is the length of `second`, then `first` as a text whose bytes go on
    // into the rest of `second`; the ref leads to the inner text. Otherwise `second` follows
    // `first` as a text of its own, its length prefix never starting with a printable byte
    // (from 0x20 it is written in two bytes at least), so the byte after `first` tells which.
    TTextRef AddPair(std::string_view first, std::string_view second) {
        // Inline for short texts that fit the committed part, as Add.
        const std::size_t a = first.size();
        const std::size_t b = second.size();
        if (a < b && b < 0x80 && FUsed + b + 2 < FCommitted && IsSharedMark(second[a]) &&
            Begins(second.data(), first)) {
            return PutShared(a, second, CopyBytes);
        }
        if (a < 0x80 && b < kSharedMarks && FUsed + a + b + 1 < FCommitted) {
            return PutApart(first, second, CopyBytes);
        }
        return AddPairSlow(first, second);
    }

    // Add and AddPair for the texts of a number, each with at least kPadded readable bytes
    // from its start (a number in the input with more text behind it, a value text's buffer):
    // the same texts in the same form, their bytes copied in whole words, which may write
    // scratch past the end that the next text overwrites.
    static constexpr std::size_t kPadded = 32;
    TTextRef AddPadded(std::string_view text) {
        const std::size_t size = text.size();
        if (size - 1 < kPadded && FUsed + kPadded + 1 < FCommitted) {
            return PutText(text, CopyPadded);
        }
        return Add(text);
    }
    TTextRef AddPaddedPair(std::string_view first, std::string_view second) {
        const std::size_t a = first.size();
        const std::size_t b = second.size();
        if (a < kPadded && b < kPadded && FUsed + a + kPadded + 2 < FCommitted) {
            return a < b && IsSharedMark(second[a]) && Begins(second.data(), first)
                       ? PutShared(a, second, CopyPadded)
                       : PutApart(first, second, CopyPadded);
        }
        return AddPair(first, second);
    }

    // The text behind `ref`; valid until Clear.
    std::string_view Get(TTextRef ref) const {
        if (ref == 0) {
            return {};
        }
        return Read(Address(ref));
    }
    // Where the text of `ref` (not 0) is stored, for Read.
    const unsigned char* Address(TTextRef ref) const {
        return reinterpret_cast<const unsigned char*>(FBase + ref);
    }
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
        const unsigned char* p = Address(ref);
        const std::string_view first = Read(p);
        const auto* after = reinterpret_cast<const unsigned char*>(first.data() + first.size());
        if (IsSharedMark(static_cast<char>(*after))) {
            return {first.data(), p[-1]};
        }
        return Read(after);
    }

    // Drops every text and releases the memory.
    void Clear();
    // Exchanges all texts with `other`, the reserved ranges with their sizes (which differ
    // under an address-space limit); refs stay good with the texts they lead to.
    void Swap(TTextArena& other) noexcept {
        std::swap(FBase, other.FBase);
        std::swap(FReserved, other.FReserved);
        std::swap(FCommitted, other.FCommitted);
        std::swap(FUsed, other.FUsed);
    }

    // Bytes the texts take.
    std::size_t BytesReserved() const { return FUsed > 1 ? FUsed : 0; }

private:
    // The forms of a text and of a pair (see AddPair), written where the texts end, which the
    // caller has checked to have room; `copy` writes a text's bytes (CopyBytes or CopyPadded).
    template <class TCopy> TTextRef PutText(std::string_view text, TCopy copy) {
        char* p = FBase + FUsed;
        *p = static_cast<char>(text.size());
        copy(p + 1, text.data(), text.size());
        return Took(0, text.size() + 1);
    }
    // A pair whose `second` begins with its first `a` bytes.
    template <class TCopy> TTextRef PutShared(std::size_t a, std::string_view second, TCopy copy) {
        char* p = FBase + FUsed;
        p[0] = static_cast<char>(second.size());
        p[1] = static_cast<char>(a);
        copy(p + 2, second.data(), second.size());
        return Took(1, second.size() + 2);
    }
    template <class TCopy>
    TTextRef PutApart(std::string_view first, std::string_view second, TCopy copy) {
        char* p = FBase + FUsed;
        const std::size_t a = first.size();
        p[0] = static_cast<char>(a);
        copy(p + 1, first.data(), a);
        p[a + 1] = static_cast<char>(second.size());
        copy(p + a + 2, second.data(), second.size());
        return Took(0, a + second.size() + 2);
    }
    // The ref `at` bytes into the next `bytes`, which now hold texts.
    TTextRef Took(std::size_t at, std::size_t bytes) {
        const auto ref = static_cast<TTextRef>(FUsed + at);
        FUsed += bytes;
        return ref;
    }
    static void CopyBytes(char* to, const char* from, std::size_t size) {
        if (size != 0) { // an empty text may have no address
            std::memcpy(to, from, size);
        }
    }

    // The bytes after `first` that mark a shared pair: printable ASCII, which every character of
    // a number is.
    static constexpr unsigned kSharedMarks = 0x20;
    static bool IsSharedMark(char c) {
        return static_cast<unsigned char>(static_cast<unsigned char>(c) - kSharedMarks) <
               0x80 - kSharedMarks;
    }

    // Whether `text` begins with `start`. Both are short: the last byte first (where a rounded
    // number differs), then in words, the last word overlapping the one before.
    static bool Begins(const char* text, std::string_view start) {
        const std::size_t n = start.size();
        if (n == 0) {
            return true;
        }
        if (text[n - 1] != start[n - 1]) {
            return false;
        }
        if (n < 8) {
            for (std::size_t i = 0; i + 1 < n; ++i) {
                if (text[i] != start[i]) {
                    return false;
                }
            }
            return true;
        }
        const auto word = [](const char* p) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            return w;
        };
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            if (word(text + i) != word(start.data() + i)) {
                return false;
            }
        }
        return word(text + n - 8) == word(start.data() + n - 8);
    }

    // Copies kPadded bytes whatever `size` is (see AddPadded).
    static void CopyPadded(char* to, const char* from, std::size_t /*size*/) {
        char bytes[kPadded];
        std::memcpy(bytes, from, kPadded);
        std::memcpy(to, bytes, kPadded);
    }

    TTextRef AddSlow(std::string_view text);
    TTextRef AddPairSlow(std::string_view first, std::string_view second);
    // Room for `size` more bytes; gives where they go.
    char* Allocate(std::size_t size);
    void Grow(std::size_t size);

    char* FBase = nullptr;      // the reserved range, nil until the first text
    std::size_t FReserved = 0;  // its size
    std::size_t FCommitted = 0; // bytes usable from FBase on
    std::size_t FUsed = 0;      // bytes filled (from 1: offset 0 is no text)
};
