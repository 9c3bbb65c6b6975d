#include "json/TPageMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHuge = TPageMemory::kHugePage;

std::size_t Pages(std::size_t size) noexcept {
    return (size + kPage - 1) & ~(kPage - 1);
}

bool HugeAligned(const void* p) noexcept {
    return (reinterpret_cast<std::uintptr_t>(p) & (kHuge - 1)) == 0;
}

// Whether advising huge pages is free of stalls. With the kernel's usual setting (defrag
// "madvise") every fault in an advised block that finds no free huge page compacts memory
// first, and on a machine whose memory is fragmented that costs far more than the faults it
// saves (a 1 GB load spent 14.6 s in the kernel; a 100 MB one varied from 0.4 to 1.8 s against
// 0.8 s without the advice). With "defer" or "never" an advised fault takes a huge page only
// when one is free, so the advice can only help. Read once.
bool HugeAdviceIsSafe() noexcept {
    static const bool safe = [] {
        std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/defrag", "r");
        if (!file) {
            return false;
        }
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        if (!read) {
            return false;
        }
        // The setting in force is the bracketed word: "always defer [madvise] never".
        const char* open = std::strchr(line, '[');
        const char* close = open ? std::strchr(open, ']') : nullptr;
        if (!close) {
            return false;
        }
        const std::size_t length = static_cast<std::size_t>(close - open - 1);
        const auto is = [&](const char* word) {
            return length == std::strlen(word) && std::strncmp(open + 1, word, length) == 0;
        };
        return is("defer") || is("never");
    }();
    return safe;
}

struct TKept {
    std::mutex Lock;
    int Scopes = 0;
    std::vector<std::pair<char*, std::size_t>> Blocks; // huge-aligned, whole huge pages
    std::size_t Bytes = 0;
};

TKept& Kept() {
    static TKept* kept = new TKept(); // outlives every static user
    return *kept;
}

} // namespace

void* TPageMemory::Map(std::size_t size, bool huge) noexcept {
    if (size == 0 || size > SIZE_MAX - 2 * kHuge) {
        return nullptr;
    }
    size = Pages(size);
    // A block of a huge page or more is placed at a huge-page boundary, so that all of it can
    // be backed by huge pages: map a little more, then give the ends back.
    const std::size_t slack = size >= kHuge ? kHuge : 0;
    void* raw =
        mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t start = begin;
    if (slack) {
        start = (begin + kHuge - 1) & ~(std::uintptr_t(kHuge) - 1);
        if (start > begin) {
            munmap(raw, start - begin);
        }
        if (begin + size + slack > start + size) {
            munmap(reinterpret_cast<void*>(start + size), begin + size + slack - (start + size));
        }
    }
    if (huge && HugeAdviceIsSafe()) {
        madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE); // only a hint
    }
    return reinterpret_cast<void*>(start);
}

namespace {

// Moves kept pages to [to, to + size) (whole pages): the page tables move, no byte is copied,
// and nothing is faulted in again. Gives the bytes covered, from `to` on. A piece never spans
// two huge pages of either side, so it lies in one mapping (a kept block may be made of pieces
// moved in earlier); a piece smaller than a huge page splits that huge page into small ones.
std::size_t TakeKept(char* to, std::size_t size) noexcept {
    TKept& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.Lock);
    std::size_t done = 0;
    while (done < size && !kept.Blocks.empty()) {
        auto& [from, length] = kept.Blocks.back();
        const auto inHuge = [](const void* p) {
            return kHuge - (reinterpret_cast<std::uintptr_t>(p) & (kHuge - 1));
        };
        std::size_t take = size - done;
        take = take < length ? take : length;
        take = take < inHuge(from) ? take : inHuge(from);
        take = take < inHuge(to + done) ? take : inHuge(to + done);
        void* moved =
            mremap(from, take, take, MREMAP_MAYMOVE | MREMAP_FIXED, static_cast<void*>(to + done));
        if (moved == MAP_FAILED) {
            munmap(from, take); // not movable after all: given back instead
        } else {
            done += take;
        }
        kept.Bytes -= take;
        if (take == length) {
            kept.Blocks.pop_back();
        } else {
            from += take;
            length -= take;
        }
    }
    return done;
}

} // namespace

void* TPageMemory::MapUninitialised(std::size_t size, bool huge) noexcept {
    char* block = static_cast<char*>(Map(size, huge));
    if (block && size >= kHuge) {
        TakeKept(block, Pages(size) & ~(kHuge - 1)); // what is not covered stays fresh
    }
    return block;
}

void TPageMemory::Populate(void* at, std::size_t size) noexcept {
#ifdef MADV_POPULATE_WRITE
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t first = (begin + kPage - 1) & ~(std::uintptr_t(kPage) - 1);
    const std::uintptr_t end = (begin + size) & ~(std::uintptr_t(kPage) - 1);
    if (end > first) {
        // Older kernels refuse it.
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
#else
    (void)at;
    (void)size;
#endif
}

void* TPageMemory::Reserve(std::size_t size) noexcept {
    if (size == 0 || size > SIZE_MAX - 2 * kHuge) {
        return nullptr;
    }
    size = Pages(size);
    void* raw =
        mmap(nullptr, size + kHuge, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (begin + kHuge - 1) & ~(std::uintptr_t(kHuge) - 1);
    if (start > begin) {
        munmap(raw, start - begin);
    }
    if (begin + size + kHuge > start + size) {
        munmap(reinterpret_cast<void*>(start + size), begin + size + kHuge - (start + size));
    }
    return reinterpret_cast<void*>(start);
}

bool TPageMemory::Commit(void* at, std::size_t size, bool huge) noexcept {
    char* p = static_cast<char*>(at);
    const std::size_t done = TakeKept(p, Pages(size));
    if (done < size) {
        if (mprotect(p + done, size - done, PROT_READ | PROT_WRITE) != 0) {
            return false;
        }
        if (huge && HugeAdviceIsSafe()) {
            madvise(p + done, size - done, MADV_HUGEPAGE); // only a hint
        }
#ifdef MADV_POPULATE_WRITE
        else {
            // A small step is about to be filled: fault it in with one call instead of a fault
            // per page (a hint too: older kernels refuse it).
            madvise(p + done, size - done, MADV_POPULATE_WRITE);
        }
#endif
    }
    return true;
}

void TPageMemory::Release(void* range, std::size_t size, std::size_t committed) noexcept {
    if (!range) {
        return;
    }
    size = Pages(size);
    committed = Pages(committed) < size ? Pages(committed) : size;
    // The committed part may be kept; the rest never held memory.
    Unmap(range, committed);
    if (size > committed) {
        munmap(static_cast<char*>(range) + committed, size - committed);
    }
}

void TPageMemory::Unmap(void* block, std::size_t size) noexcept {
    if (!block) {
        return;
    }
    size = Pages(size);
    if (size >= kHuge && HugeAligned(block)) {
        TKept& kept = Kept();
        const std::lock_guard<std::mutex> guard(kept.Lock);
        if (kept.Scopes > 0) {
            const std::size_t whole = size & ~(kHuge - 1);
            try {
                kept.Blocks.emplace_back(static_cast<char*>(block), whole);
                kept.Bytes += whole;
                block = static_cast<char*>(block) + whole;
                size -= whole;
            } catch (...) {
                // Not kept: given back below.
            }
        }
    }
    if (size > 0) {
        munmap(block, size);
    }
}

TPageMemory::TReuse::TReuse() noexcept {
    TKept& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.Lock);
    ++kept.Scopes;
}

TPageMemory::TReuse::~TReuse() {
    TKept& kept = Kept();
    std::vector<std::pair<char*, std::size_t>> blocks;
    {
        const std::lock_guard<std::mutex> guard(kept.Lock);
        if (--kept.Scopes > 0) {
            return;
        }
        blocks.swap(kept.Blocks);
        kept.Bytes = 0;
    }
    for (const auto& [block, size] : blocks) {
        munmap(block, size);
    }
}

std::size_t TPageMemory::KeptBytes() noexcept {
    TKept& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.Lock);
    return kept.Bytes;
}
