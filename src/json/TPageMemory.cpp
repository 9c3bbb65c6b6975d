#include "json/TPageMemory.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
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

// Whether reserved ranges are mapped writable from the start, so that committing a step is no
// system call of its own (a protection change takes the process's memory map for writing, and
// waits there for every fault-in under way). Untouched pages of such a range hold no memory
// all the same; but under strict overcommit (mode 2) a writable private range counts against
// the commit limit whatever it holds, and a limit on the data size (RLIMIT_DATA) counts it
// too. So: never under mode 2, and no longer once a writable range was refused where an
// inaccessible one was not (a range reserved then is made usable step by step, as before).
// Only ever turns false, so a range reserved inaccessible always sees it false.
std::atomic<bool>& WritableReserves() noexcept {
    static std::atomic<bool> writable = [] {
        std::FILE* file = std::fopen("/proc/sys/vm/overcommit_memory", "r");
        if (!file) {
            return false;
        }
        const int mode = std::fgetc(file);
        std::fclose(file);
        return mode == '0' || mode == '1';
    }();
    return writable;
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

// Reserved ranges given back with little committed, kept whole for the next Reserve of their
// size: the C heap keeps freed memory for the next allocation in the same way, and a load of a
// small document otherwise spends more on mapping, faulting in, zeroing and unmapping its few
// pages than on its text. Bounded, so that what a large document held is given back.
constexpr std::size_t kSpareRanges = 8;
constexpr std::size_t kSpareBytes = std::size_t{16} << 20; // committed, all ranges together

struct TSpare {
    char* Range;
    std::size_t Size;
    std::size_t Committed;
};

struct TSpares {
    std::mutex Lock;
    TSpare Ranges[kSpareRanges];
    std::size_t Count = 0;
    std::size_t Bytes = 0;
};

TSpares& Spares() {
    static TSpares* spares = new TSpares(); // outlives every static user
    return *spares;
}

bool KeepSpare(char* range, std::size_t size, std::size_t committed) noexcept {
    if (committed == 0 || committed > kSpareBytes) {
        return false; // nothing to save, or too much to hold
    }
    {
        // While a TReuse lives, what is given back goes to it, for the store growing meanwhile.
        TKept& kept = Kept();
        const std::lock_guard<std::mutex> guard(kept.Lock);
        if (kept.Scopes > 0) {
            return false;
        }
    }
    TSpares& spares = Spares();
    const std::lock_guard<std::mutex> guard(spares.Lock);
    if (spares.Count == kSpareRanges || spares.Bytes + committed > kSpareBytes) {
        return false;
    }
    spares.Ranges[spares.Count++] = TSpare{range, size, committed};
    spares.Bytes += committed;
    return true;
}

// Gives every kept range back, for a caller the system refused memory or address space (which
// kept ranges hold too); false when none was kept.
bool DropSpares() noexcept {
    TSpares& spares = Spares();
    TSpare dropped[kSpareRanges];
    std::size_t count = 0;
    {
        const std::lock_guard<std::mutex> guard(spares.Lock);
        count = spares.Count;
        std::copy(spares.Ranges, spares.Ranges + count, dropped);
        spares.Count = 0;
        spares.Bytes = 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
        munmap(dropped[i].Range, dropped[i].Size);
    }
    return count > 0;
}

// The range kept last of `size` bytes, or nil.
char* TakeSpare(std::size_t size, std::size_t& committed) noexcept {
    TSpares& spares = Spares();
    const std::lock_guard<std::mutex> guard(spares.Lock);
    for (std::size_t i = spares.Count; i-- > 0;) {
        if (spares.Ranges[i].Size == size) {
            const TSpare spare = spares.Ranges[i];
            for (std::size_t j = i + 1; j < spares.Count; ++j) {
                spares.Ranges[j - 1] = spares.Ranges[j];
            }
            --spares.Count;
            spares.Bytes -= spare.Committed;
            committed = spare.Committed;
            return spare.Range;
        }
    }
    return nullptr;
}

void PopulateNow(char* at, std::size_t size) noexcept {
#ifdef MADV_POPULATE_WRITE
    madvise(at, size, MADV_POPULATE_WRITE); // only a hint: older kernels refuse it
#else
    (void)at;
    (void)size;
#endif
}

// Faults in ranges committed ahead, one after the other, on a thread of its own. A range is
// unmapped or moved only after Settle, so the thread never touches memory that is gone or
// belongs to someone else by then.
class TFiller {
public:
    static TFiller& Get() {
        static TFiller* filler = [] {
            auto* made = new TFiller(); // outlives every static user
            pthread_atfork(BeforeFork, AfterFork, AfterFork);
            return made;
        }();
        return *filler;
    }

    void Add(char* at, std::size_t size) noexcept {
        std::unique_lock guard(FLock);
        bool queued = false;
        if (FRunning || Start()) {
            if (!FQueue.empty() && FQueue.back().first + FQueue.back().second == at) {
                // A store growing step by step commits range after range: one wake-up and one
                // call for all that came while the thread was busy.
                FQueue.back().second += size;
                queued = true;
            } else {
                try {
                    FQueue.emplace_back(at, size);
                    queued = true;
                } catch (...) {
                    // No room to queue it.
                }
            }
        }
        guard.unlock();
        if (queued) {
            FWake.notify_one();
        } else {
            PopulateNow(at, size); // done here instead
        }
    }

    // Drops what is queued in [at, at + size) and waits for the range being faulted in, if it
    // lies there.
    void Settle(const char* at, std::size_t size) noexcept {
        const auto begin = reinterpret_cast<std::uintptr_t>(at);
        const auto meets = [&](const TRange& range) {
            const auto start = reinterpret_cast<std::uintptr_t>(range.first);
            return start < begin + size && begin < start + range.second;
        };
        std::unique_lock guard(FLock);
        if (FQueue.empty() && !FBusy.first) {
            return;
        }
        for (auto it = FQueue.begin(); it != FQueue.end();) {
            it = meets(*it) ? FQueue.erase(it) : it + 1;
        }
        FDone.wait(guard, [&] { return !FBusy.first || !meets(FBusy); });
    }

private:
    using TRange = std::pair<char*, std::size_t>;

    // The thread needs little stack, and under an address-space limit the usual 8 MiB would
    // take room from the document. Called with the lock held.
    bool Start() noexcept {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) {
            return false;
        }
        pthread_attr_setstacksize(&attributes, std::size_t{64} << 10);
        const auto body = [](void* filler) -> void* {
            static_cast<TFiller*>(filler)->Run();
            return nullptr;
        };
        FRunning = pthread_create(&FThread, &attributes, body, this) == 0;
        pthread_attr_destroy(&attributes);
        FStop = false;
        return FRunning;
    }

    void Run() {
        std::unique_lock guard(FLock);
        for (;;) {
            FWake.wait(guard, [this] { return FStop || !FQueue.empty(); });
            if (FQueue.empty()) {
                return; // stopped, with nothing left to do
            }
            // A huge page at a time: the call holds the process's memory map, and a long one
            // (the half of a large text) would keep every change of the map waiting, the
            // parse's among them. Between two pieces a waiting change goes first.
            TRange& next = FQueue.front();
            const std::size_t piece = next.second < kHuge ? next.second : kHuge;
            FBusy = TRange{next.first, piece};
            next.first += piece;
            next.second -= piece;
            if (next.second == 0) {
                FQueue.pop_front();
            }
            guard.unlock();
            PopulateNow(FBusy.first, FBusy.second);
            guard.lock();
            FBusy = {};
            FDone.notify_all();
        }
    }

    // A child has only the thread that forked: the filler's thread ends first (after what it has
    // queued), and the next Add in either process starts a new one. The lock is held across the
    // fork so that the child never inherits it taken.
    static void BeforeFork() {
        TFiller& filler = Get();
        bool running = false;
        {
            const std::lock_guard guard(filler.FLock);
            filler.FStop = true;
            running = std::exchange(filler.FRunning, false);
        }
        filler.FWake.notify_one();
        if (running) {
            pthread_join(filler.FThread, nullptr);
        }
        filler.FLock.lock();
    }
    static void AfterFork() { Get().FLock.unlock(); }

    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FDone;
    std::deque<TRange> FQueue;
    TRange FBusy{};
    bool FStop = false;
    bool FRunning = false;
    pthread_t FThread{};
};

} // namespace

void* TPageMemory::Map(std::size_t size, bool huge) noexcept {
    if (size == 0 || size > SIZE_MAX - 2 * kHuge) {
        return nullptr;
    }
    size = Pages(size);
    // A block of a huge page or more is placed at a huge-page boundary, so that all of it can
    // be backed by huge pages: map a little more, then give the ends back.
    const std::size_t slack = size >= kHuge ? kHuge : 0;
    void* raw = MAP_FAILED;
    do {
        raw =
            mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    } while (raw == MAP_FAILED && DropSpares());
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

bool MakeUsable(char* at, std::size_t size) noexcept {
    if (WritableReserves().load(std::memory_order_relaxed)) {
        return true; // usable since it was reserved
    }
    while (mprotect(at, size, PROT_READ | PROT_WRITE) != 0) {
        if (!DropSpares()) {
            return false;
        }
    }
    return true;
}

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

void TPageMemory::PopulateAhead(void* at, std::size_t size) noexcept {
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t first = (begin + kPage - 1) & ~(std::uintptr_t(kPage) - 1);
    const std::uintptr_t end = (begin + size) & ~(std::uintptr_t(kPage) - 1);
    if (end > first) {
        TFiller::Get().Add(reinterpret_cast<char*>(first), end - first);
    }
}

void* TPageMemory::Reserve(std::size_t size, std::size_t& ready) noexcept {
    ready = 0;
    if (size == 0 || size > SIZE_MAX - 2 * kHuge) {
        return nullptr;
    }
    if (char* spare = TakeSpare(Pages(size), ready)) {
        return spare;
    }
    return Reserve(size);
}

void* TPageMemory::Reserve(std::size_t size) noexcept {
    if (size == 0 || size > SIZE_MAX - 2 * kHuge) {
        return nullptr;
    }
    size = Pages(size);
    const auto reserve = [&](int protection) {
        void* raw = MAP_FAILED;
        do {
            raw = mmap(nullptr, size + kHuge, protection,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        } while (raw == MAP_FAILED && DropSpares());
        return raw;
    };
    void* raw = MAP_FAILED;
    if (WritableReserves().load(std::memory_order_relaxed)) {
        raw = reserve(PROT_READ | PROT_WRITE);
    }
    if (raw == MAP_FAILED) {
        raw = reserve(PROT_NONE);
        if (raw == MAP_FAILED) {
            return nullptr;
        }
        // Refused writable but not inaccessible: a limit counts writable ranges.
        WritableReserves().store(false, std::memory_order_relaxed);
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
        if (!MakeUsable(p + done, size - done)) {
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

bool TPageMemory::CommitAhead(void* at, std::size_t size, bool huge) noexcept {
    char* p = static_cast<char*>(at);
    const std::size_t done = TakeKept(p, Pages(size));
    if (done < size) {
        if (!MakeUsable(p + done, size - done)) {
            return false;
        }
        if (huge && HugeAdviceIsSafe()) {
            madvise(p + done, size - done, MADV_HUGEPAGE); // only a hint
        }
        TFiller::Get().Add(p + done, size - done);
    }
    return true;
}

void TPageMemory::Release(void* range, std::size_t size, std::size_t committed,
                          bool mayKeep) noexcept {
    if (!range) {
        return;
    }
    size = Pages(size);
    committed = Pages(committed) < size ? Pages(committed) : size;
    TFiller::Get().Settle(static_cast<char*>(range), size);
    if (mayKeep && KeepSpare(static_cast<char*>(range), size, committed)) {
        return;
    }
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
    TFiller::Get().Settle(static_cast<char*>(block), size);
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

std::size_t TPageMemory::SpareBytes() noexcept {
    TSpares& spares = Spares();
    const std::lock_guard<std::mutex> guard(spares.Lock);
    return spares.Bytes;
}

void TPageMemory::GiveBackSpares() noexcept {
    DropSpares();
}
