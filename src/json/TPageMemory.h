#pragma once

#include <cstddef>

// Large blocks straight from the system, for the few big allocations behind a document and its
// tree (arena chunks, the text read from a file, node pages, text chunks).
//
// Fresh memory costs a page fault per page the first time it is touched, and the kernel clears
// every such page; on many machines that costs more than the work done on the page. So:
// - A block asked for with `huge` starts at a huge-page boundary and is advised to use huge
//   pages (2 MiB), which a large document faults in with a 512th of the faults, but only where
//   the kernel's setting lets such a fault take a huge page without first compacting memory
//   (a stall that costs far more than it saves). Only the pages touched become resident, so a
//   block may be larger than what fills it, but a huge page is resident as a whole: ask for
//   huge pages only where at least 2 MiB will be used.
// - While a TReuse is alive, memory that is unmapped in whole huge pages is kept instead of
//   being given back, and MapUninitialised hands it out again, already faulted in. The tree
//   loader opens one while it turns a parsed document (freed as it goes) into the tree.
// - Outside a TReuse, reserved ranges given back with something committed are kept whole, as
//   the C heap keeps freed memory, up to 8 ranges and 16 MiB committed in all; Reserve with
//   `ready` hands one out again, already faulted in. A small document's load would otherwise
//   spend more on mapping, faulting in, zeroing and unmapping its few pages than on its text.
//   A large store gives its ranges back without keeping them (TNodeStore: any store of more
//   than one record page). When the system refuses memory or address space, the kept ranges
//   are given back and it is asked again.
//
// Thread-safe. The thread that faults in what CommitAhead commits starts with the first such
// call; it is stopped before a fork, and the child starts one of its own when it needs one.
class TPageMemory {
public:
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    // A zero-filled block of at least `size` bytes, starting at a huge-page boundary when it is
    // that large; nil when the system refuses.
    static void* Map(std::size_t size, bool huge) noexcept;
    // The same, but its bytes are undefined: it may be memory kept by a TReuse.
    static void* MapUninitialised(std::size_t size, bool huge) noexcept;
    // A block or the tail of one: `block` and `size` as given to Map, or a part of such a block
    // that starts and ends at a page boundary (4 KiB).
    static void Unmap(void* block, std::size_t size) noexcept;

    // Faults in the whole pages of [at, at + size) for a write that is about to fill them: one
    // call costs far less than the faults the write would take page by page. Only a hint.
    static void Populate(void* at, std::size_t size) noexcept;
    // The same on another thread, for a range that will be filled after what is filled now. It
    // may be touched at once all the same.
    static void PopulateAhead(void* at, std::size_t size) noexcept;

    // Address space for a store that grows in place: `size` bytes at a huge-page boundary that
    // hold no memory (and count against no limit) until committed; nil when refused. Where the
    // system lets such a range be writable from the start without counting it (not under
    // strict overcommit, nor under a data-size limit that refuses it), it is, and committing
    // changes no protection: only what is touched or faulted in becomes resident either way.
    static void* Reserve(std::size_t size) noexcept;
    // The same, but the range may be one of this size given back before: its first `ready`
    // bytes are committed already, their bytes undefined (0 for a fresh range).
    static void* Reserve(std::size_t size, std::size_t& ready) noexcept;
    // Makes [at, at + size) of a reserved range usable, moving kept memory there first (so its
    // bytes are undefined); `at` and `size` are whole pages. Only what is committed becomes
    // resident, kept memory included, so commit a little at a time where a block may stay
    // small. False when the system refuses.
    static bool Commit(void* at, std::size_t size, bool huge) noexcept;
    // The same, but fresh pages are faulted in on a thread of their own, ahead of a caller that
    // fills the range from its start: its writes may begin at once, and a page they reach first
    // is faulted in by the touch. False when the system refuses.
    static bool CommitAhead(void* at, std::size_t size, bool huge) noexcept;
    // Gives a reserved range back; its first `committed` bytes may be kept for reuse, or, with
    // `mayKeep`, the whole range for the next Reserve.
    static void Release(void* range, std::size_t size, std::size_t committed,
                        bool mayKeep = true) noexcept;

    // Keeps unmapped memory for reuse from its construction to its destruction; when the last
    // one goes, what was kept is given back. May be nested and used on several threads.
    class TReuse {
    public:
        TReuse() noexcept;
        ~TReuse();
        TReuse(const TReuse&) = delete;
        TReuse& operator=(const TReuse&) = delete;
    };
    // Bytes kept for reuse at the moment.
    static std::size_t KeptBytes() noexcept;
    // Bytes committed in the ranges kept for the next Reserve at the moment.
    static std::size_t SpareBytes() noexcept;
    // Gives back the ranges kept for the next Reserve (what a TReuse keeps stays), for a caller
    // that is about to measure or limit what the process holds.
    static void GiveBackSpares() noexcept;
};
