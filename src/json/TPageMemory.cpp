#include "json/TPageMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::size_t kPage = 4096;

std::size_t Pages(std::size_t size) noexcept {
    return (size + kPage - 1) & ~(kPage - 1);
}

} // namespace

void* TPageMemory::Map(std::size_t size, bool huge) noexcept {
    if (size == 0 || size > SIZE_MAX - 2 * kHugePage) {
        return nullptr;
    }
    size = Pages(size);
    // A block of a huge page or more is placed at a huge-page boundary, so that all of it can
    // be backed by huge pages: map a little more, then give the ends back.
    const std::size_t slack = size >= kHugePage ? kHugePage : 0;
    void* raw =
        mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t start = begin;
    if (slack) {
        start = (begin + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
        if (start > begin) {
            munmap(raw, start - begin);
        }
        if (begin + size + slack > start + size) {
            munmap(reinterpret_cast<void*>(start + size), begin + size + slack - (start + size));
        }
    }
    if (huge) {
        madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE); // only a hint
    }
    return reinterpret_cast<void*>(start);
}

void TPageMemory::Unmap(void* block, std::size_t size) noexcept {
    if (block) {
        munmap(block, Pages(size));
    }
}
