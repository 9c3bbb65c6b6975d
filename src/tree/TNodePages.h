#pragma once

#include "json/TPageMemory.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// Records of one kind, numbered from 0, in pages of 2^Bits records that never move: a record
// keeps its address until the pages are released, so a reference to one stays good while
// more are added. Pages are reserved address space committed as records fill them, so only
// the records in use are resident. The first page stays on small pages (a small document must
// not hold a 2 MiB page it hardly fills) and is committed in steps that double from 64 KiB to
// 512 KiB; every later one is advised to use huge pages and committed a huge page at a time.
// Past the first step, every step is faulted in on another thread while records fill it.
//
// Records are written in full before they are read: committed memory may hold bytes of
// whatever used it before. Records are taken in order (Ensure of a record needs every page
// before it), and one thread at a time changes the pages.
template <typename T, unsigned Bits> class TNodePages {
public:
    static constexpr std::uint32_t kMask = (std::uint32_t{1} << Bits) - 1;
    static constexpr std::size_t kPageBytes = sizeof(T) << Bits;

    TNodePages() = default;
    ~TNodePages() { Release(false); }
    TNodePages(const TNodePages&) = delete;
    TNodePages& operator=(const TNodePages&) = delete;

    // The pages are owned through pointers: a const owner still reaches its records writable.
    T& operator[](std::uint32_t i) const {
        assert((i >> Bits) < FPages.size());
        return FPages[i >> Bits][i & kMask];
    }
    // Memory for record `i`; raises std::bad_alloc with nothing changed.
    void Ensure(std::uint32_t i) {
        if ((i >> Bits) == FPages.size()) {
            AddPage();
        }
        if ((i >> Bits) + 1 == FPages.size() && End(i) > FCommitted) {
            Commit(i);
        }
    }
    // Memory for the records below `end`.
    void EnsureBelow(std::uint32_t end) {
        for (std::uint32_t i = 0; i < end; i = (i | kMask) + 1) {
            Ensure(std::min(end - 1, i | kMask));
        }
    }
    // One past the last record of the page of `i` that has memory (`i` must have some).
    std::uint64_t CommittedEnd(std::uint32_t i) const {
        const std::uint64_t start = std::uint64_t{i} & ~std::uint64_t{kMask};
        return (i >> Bits) + 1 == FPages.size() ? start + FCommitted / sizeof(T)
                                                : start + kMask + 1;
    }
    bool Empty() const { return FPages.empty(); }
    // Gives the pages back; with `mayKeep` (a small owner's: one page) they may serve the next
    // owner's first page.
    void Release(bool mayKeep) noexcept {
        for (std::size_t i = 0; i < FPages.size(); ++i) {
            TPageMemory::Release(FPages[i], kPageBytes,
                                 i + 1 == FPages.size() ? FCommitted : kPageBytes, mayKeep);
        }
        FPages.clear();
        FCommitted = 0;
    }
    void Swap(TNodePages& other) noexcept {
        FPages.swap(other.FPages);
        std::swap(FCommitted, other.FCommitted);
    }

private:
    static std::size_t End(std::uint32_t i) { return (std::size_t{i & kMask} + 1) * sizeof(T); }

    void AddPage() {
        FPages.reserve(FPages.size() + 1); // so that push_back cannot throw after the mapping
        std::size_t ready = 0;
        void* page = TPageMemory::Reserve(kPageBytes, ready);
        if (!page) {
            throw std::bad_alloc();
        }
        FPages.push_back(static_cast<T*>(page));
        FCommitted = ready;
    }

    void Commit(std::uint32_t i) {
        constexpr std::size_t kFirstStep = std::size_t{64} << 10;
        constexpr std::size_t kLastFirstStep = std::size_t{512} << 10;
        const bool first = FPages.size() == 1;
        const std::size_t end = End(i);
        while (FCommitted < end) {
            // A page kept from an earlier owner may come with any number of small steps
            // committed: the next huge step ends at a huge-page boundary, and none goes past
            // the page.
            std::size_t step = first ? std::clamp(FCommitted, kFirstStep, kLastFirstStep)
                                     : TPageMemory::kHugePage - FCommitted % TPageMemory::kHugePage;
            step = std::min(step, kPageBytes - FCommitted);
            char* const at = reinterpret_cast<char*>(FPages.back()) + FCommitted;
            // A small document fills its first step at once: no thread to fault it in.
            const bool committed = first && FCommitted == 0
                                       ? TPageMemory::Commit(at, step, false)
                                       : TPageMemory::CommitAhead(at, step, !first);
            if (!committed) {
                throw std::bad_alloc();
            }
            FCommitted += step;
        }
    }

    std::vector<T*> FPages;
    std::size_t FCommitted = 0; // bytes of the last page that hold memory
};
