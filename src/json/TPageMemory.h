#pragma once

#include <cstddef>

// Large blocks straight from the system, for the few big allocations behind a document and its
// tree (arena chunks, the text read from a file, node pages, text chunks).
//
// Fresh memory costs a page fault per page the first time it is touched, and on many machines
// that fault costs more than the work done on the page. A block asked for with `huge` is
// advised to use huge pages (2 MiB), which a large document faults in with a 512th of the faults.
// Only the pages touched become resident, so a block may be larger than what fills it, but a
// huge page is resident as a whole: ask for huge pages only where at least 2 MiB will be used.
class TPageMemory {
public:
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    // A zero-filled block of at least `size` bytes, starting at a huge-page boundary when it is
    // that large; nil when the system refuses.
    static void* Map(std::size_t size, bool huge) noexcept;
    // `size` as given to Map.
    static void Unmap(void* block, std::size_t size) noexcept;
};
