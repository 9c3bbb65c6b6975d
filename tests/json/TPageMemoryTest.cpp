#include "json/TPageMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A size this process's status tells ("VmSize", "VmData"), in KiB; 0 when it cannot be read.
unsigned long long StatusKib(const char* field) {
    char format[64];
    std::snprintf(format, sizeof format, "%s: %%llu kB", field);
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    unsigned long long kib = 0;
    while (status && std::fgets(line, sizeof line, status) &&
           std::sscanf(line, format, &kib) != 1) {
    }
    if (status) {
        std::fclose(status);
    }
    return kib;
}

constexpr std::size_t kHuge = TPageMemory::kHugePage;

TEST(TPageMemory, BlocksAreZeroedAndLargeOnesStartAtAHugePage) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{5000}, kHuge, 3 * kHuge + 17}) {
        auto* block = static_cast<unsigned char*>(TPageMemory::Map(size, true));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[size - 1], 0);
        if (size >= kHuge) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHuge, 0u);
        }
        std::memset(block, 0xAB, size);
        TPageMemory::Unmap(block, size);
    }
    EXPECT_EQ(TPageMemory::Map(0, false), nullptr);
}

TEST(TPageMemory, PopulatingFaultsPagesInAndKeepsTheirBytes) {
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kPages = 8;
    constexpr std::size_t kSize = kPages * kPage;
    auto* block = static_cast<unsigned char*>(TPageMemory::Map(kSize, false));
    ASSERT_NE(block, nullptr);
    block[kPage + 7] = 'x';
    // Whole pages inside the range only: the first and the last page are partly outside it.
    TPageMemory::Populate(block + 100, kSize - 200);
    unsigned char resident[kPages] = {};
    ASSERT_EQ(mincore(block, kSize, resident), 0);
    for (std::size_t page = 1; page + 1 < kPages; ++page) {
        EXPECT_TRUE(resident[page] & 1) << page;
    }
    EXPECT_EQ(block[kPage + 7], 'x') << "a page already in use keeps what it holds";
    EXPECT_EQ(block[2 * kPage], 0);
    TPageMemory::Populate(block, 0);
    TPageMemory::Populate(block + 10, 20); // no whole page
    TPageMemory::Unmap(block, kSize);

    // On another thread: usable at once, and the block may go at once.
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        constexpr std::size_t kLarge = 4 * kHuge;
        auto* large = static_cast<unsigned char*>(TPageMemory::Map(kLarge, false));
        ASSERT_NE(large, nullptr);
        large[kLarge / 2] = 'y';
        TPageMemory::PopulateAhead(large + kPage, kLarge - kPage);
        if (round % 2 == 0) {
            EXPECT_EQ(large[kLarge / 2], 'y');
            EXPECT_EQ(large[kLarge - 1], 0);
        }
        TPageMemory::Unmap(large, kLarge);
    }
}

TEST(TPageMemory, MemoryIsKeptForReuseOnlyWhileAScopeLives) {
    // Outside a scope everything goes straight back.
    void* lone = TPageMemory::Map(2 * kHuge, true);
    TPageMemory::Unmap(lone, 2 * kHuge);
    EXPECT_EQ(TPageMemory::KeptBytes(), 0u);
    {
        const TPageMemory::TReuse reuse;
        {
            const TPageMemory::TReuse nested;
            auto* first = static_cast<char*>(TPageMemory::Map(3 * kHuge, true));
            std::memset(first, 'k', 3 * kHuge);
            TPageMemory::Unmap(first, 3 * kHuge);
            // A tail of whole huge pages is kept too; the part that is not whole goes back.
            auto* second = static_cast<char*>(TPageMemory::Map(2 * kHuge + 4096, true));
            std::memset(second, 'm', 2 * kHuge + 4096);
            TPageMemory::Unmap(second, 2 * kHuge + 4096);
            EXPECT_EQ(TPageMemory::KeptBytes(), 5 * kHuge);
        }
        EXPECT_EQ(TPageMemory::KeptBytes(), 5 * kHuge) << "the outer scope still keeps it";
        // Handed out again with the bytes it had, and no longer kept; what the kept pages do not
        // cover is fresh.
        auto* reused = static_cast<char*>(TPageMemory::MapUninitialised(6 * kHuge + 100, true));
        ASSERT_NE(reused, nullptr);
        EXPECT_EQ(TPageMemory::KeptBytes(), 0u);
        std::size_t kept = 0;
        for (std::size_t page = 0; page < 7; ++page) {
            const char c = reused[page * kHuge];
            EXPECT_TRUE(c == 'k' || c == 'm' || c == 0) << page;
            kept += c != 0;
        }
        EXPECT_EQ(kept, 5u);
        std::memset(reused, 'r', 6 * kHuge + 100);
        TPageMemory::Unmap(reused, 6 * kHuge + 100);
        EXPECT_EQ(TPageMemory::KeptBytes(), 6 * kHuge);
    }
    EXPECT_EQ(TPageMemory::KeptBytes(), 0u) << "given back when the last scope ends";
}

TEST(TPageMemory, ReservedRangesTakeOnlyWhatIsCommitted) {
    constexpr std::size_t kRange = 64 * kHuge;
    const TPageMemory::TReuse reuse;
    auto* kept = static_cast<char*>(TPageMemory::Map(2 * kHuge, true));
    std::memset(kept, 'k', 2 * kHuge);
    TPageMemory::Unmap(kept, 2 * kHuge);
    ASSERT_EQ(TPageMemory::KeptBytes(), 2 * kHuge);

    auto* range = static_cast<char*>(TPageMemory::Reserve(kRange));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(range) % kHuge, 0u);
    // Small steps take small pieces of a kept huge page; the rest stays kept.
    constexpr std::size_t kStep = 64 << 10;
    ASSERT_TRUE(TPageMemory::Commit(range, kStep, false));
    EXPECT_EQ(TPageMemory::KeptBytes(), 2 * kHuge - kStep);
    EXPECT_EQ(range[0], 'k');
    EXPECT_EQ(range[kStep - 1], 'k');
    ASSERT_TRUE(TPageMemory::Commit(range + kStep, 3 * kHuge, true));
    EXPECT_EQ(TPageMemory::KeptBytes(), 0u);
    EXPECT_EQ(range[2 * kHuge - 1], 'k');
    EXPECT_EQ(range[2 * kHuge], 0) << "beyond what was kept the memory is fresh";
    std::memset(range, 'r', kStep + 3 * kHuge);
    TPageMemory::Release(range, kRange, kStep + 3 * kHuge);
    EXPECT_GE(TPageMemory::KeptBytes(), 3 * kHuge) << "committed huge pages are kept again";
}

// Whether every page of [at, at + size) is resident.
bool Resident(const void* at, std::size_t size) {
    std::vector<unsigned char> pages(size / 4096);
    if (mincore(const_cast<void*>(at), size, pages.data()) != 0) {
        return false;
    }
    return std::all_of(pages.begin(), pages.end(), [](unsigned char page) { return page & 1; });
}

TEST(TPageMemory, RangesGivenBackWithLittleCommittedServeTheNextReserve) {
    // A size of its own, so that no range another test gave back is handed out here.
    constexpr std::size_t kRange = 40 * kHuge + std::size_t{3} * 4096;
    constexpr std::size_t kStep = 64 << 10;
    constexpr std::size_t kMiB = 1 << 20;
    std::size_t ready = 1;
    auto* range = static_cast<char*>(TPageMemory::Reserve(kRange, ready));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(ready, 0u);
    ASSERT_TRUE(TPageMemory::Commit(range, kStep, false));
    std::memset(range, 'a', kStep);
    TPageMemory::Release(range, kRange, kStep);

    // The same range, its committed part still in place and resident; it grows from there.
    auto* again = static_cast<char*>(TPageMemory::Reserve(kRange, ready));
    ASSERT_EQ(again, range);
    ASSERT_EQ(ready, kStep);
    EXPECT_TRUE(Resident(again, kStep));
    std::memset(again, 'b', kStep);
    ASSERT_TRUE(TPageMemory::Commit(again + kStep, kStep, false));
    EXPECT_EQ(again[2 * kStep - 1], 0);
    TPageMemory::Release(again, kRange, 2 * kStep);
    again = static_cast<char*>(TPageMemory::Reserve(kRange, ready));
    EXPECT_EQ(ready, 2 * kStep);
    TPageMemory::Release(again, kRange, ready);

    // What a large store held is given back: more than 16 MiB in one range, or past 16 MiB in
    // all. Given back last, taken first.
    const std::size_t committed[] = {17 * kMiB, 6 * kMiB, 6 * kMiB, 6 * kMiB};
    char* ranges[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        ranges[i] = static_cast<char*>(TPageMemory::Reserve(kRange, ready));
        ASSERT_NE(ranges[i], nullptr);
        ASSERT_TRUE(TPageMemory::Commit(ranges[i] + ready, committed[i] - ready, false));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        TPageMemory::Release(ranges[i], kRange, committed[i]);
    }
    std::size_t readies[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        ranges[i] = static_cast<char*>(TPageMemory::Reserve(kRange, readies[i]));
        ASSERT_NE(ranges[i], nullptr);
    }
    EXPECT_EQ(readies[0], 6 * kMiB);
    EXPECT_EQ(readies[1], 6 * kMiB);
    EXPECT_EQ(readies[2], 0u);
    EXPECT_EQ(readies[3], 0u);
    for (std::size_t i = 0; i < 4; ++i) {
        TPageMemory::Release(ranges[i], kRange, readies[i]);
    }

    // While a TReuse lives, the range's huge pages go to it instead.
    {
        const TPageMemory::TReuse reuse;
        auto* scoped = static_cast<char*>(TPageMemory::Reserve(kRange + 4096, ready));
        ASSERT_TRUE(TPageMemory::Commit(scoped, 2 * kHuge, true));
        TPageMemory::Release(scoped, kRange + 4096, 2 * kHuge);
        EXPECT_EQ(TPageMemory::KeptBytes(), 2 * kHuge);
    }
    TPageMemory::Release(TPageMemory::Reserve(kRange + 4096, ready), kRange + 4096, 0);
    EXPECT_EQ(ready, 0u);
}

// Kept ranges hold address space: when the system refuses some, they are given back first.
TEST(TPageMemory, KeptRangesGiveWayWhenTheSystemRefuses) {
    constexpr std::size_t kGiB = std::size_t{1} << 30;
    std::size_t ready = 0;
    void* spare = TPageMemory::Reserve(3 * kGiB, ready);
    ASSERT_NE(spare, nullptr);
    ASSERT_TRUE(TPageMemory::Commit(spare, 64 << 10, false));
    TPageMemory::Release(spare, 3 * kGiB, 64 << 10);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for 2 GiB more: a fresh 2 GiB range fits only once the kept 3 GiB are gone.
        const unsigned long long kib = StatusKib("VmSize");
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = kib * 1024 + kGiB + kGiB / 2;
        setrlimit(RLIMIT_AS, &limit);
        void* range = TPageMemory::Reserve(2 * kGiB, ready);
        void* block = range ? TPageMemory::Map(kGiB / 4, false) : nullptr;
        _exit(range && ready == 0 && block ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    spare = TPageMemory::Reserve(3 * kGiB, ready);
    EXPECT_EQ(ready, std::size_t{64} << 10) << "the parent keeps it";
    TPageMemory::Release(spare, 3 * kGiB, ready);
}

// A limit on the data size counts writable ranges whatever they hold: ranges are then reserved
// inaccessible, and committing makes them usable step by step.
TEST(TPageMemory, ReservedRangesStayUsableUnderADataLimit) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const unsigned long long kib = StatusKib("VmData");
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = kib * 1024 + (std::size_t{8} << 20);
        bool ok = kib > 0 && setrlimit(RLIMIT_DATA, &limit) == 0;
        constexpr std::size_t kRange = std::size_t{1} << 30;
        constexpr std::size_t kStep = 64 << 10;
        auto* range = ok ? static_cast<char*>(TPageMemory::Reserve(kRange)) : nullptr;
        ok = range && TPageMemory::Commit(range, kStep, false) &&
             TPageMemory::CommitAhead(range + kStep, kStep, false);
        if (ok) {
            std::memset(range, 'd', 2 * kStep);
            ok = range[2 * kStep - 1] == 'd';
            TPageMemory::Release(range, kRange, 2 * kStep);
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TPageMemory, MemoryCommittedAheadIsUsableAtOnceAndMayGoBackAtOnce) {
    constexpr std::size_t kSteps = 8;
    constexpr std::size_t kRange = kSteps * kHuge;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        auto* range = static_cast<unsigned char*>(TPageMemory::Reserve(kRange));
        ASSERT_NE(range, nullptr);
        for (std::size_t step = 0; step < kSteps; ++step) {
            ASSERT_TRUE(TPageMemory::CommitAhead(range + step * kHuge, kHuge, round % 4 == 0));
        }
        if (round % 2 == 0) {
            // While the pages are being faulted in elsewhere, or before.
            std::size_t zeros = 0;
            for (std::size_t at = 0; at < kRange; at += 4096) {
                zeros += range[at] == 0;
                range[at] = 1;
            }
            EXPECT_EQ(zeros, kRange / 4096);
            EXPECT_EQ(range[kRange - 4096], 1);
        }
        TPageMemory::Release(range, kRange, kRange);
    }
}

TEST(TPageMemory, AForkedChildCommitsAheadOnItsOwn) {
    auto* range = static_cast<unsigned char*>(TPageMemory::Reserve(4 * kHuge));
    ASSERT_NE(range, nullptr);
    ASSERT_TRUE(TPageMemory::CommitAhead(range, 4 * kHuge, false));
    range[0] = 'p';
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = range[0] == 'p';
        auto* own = static_cast<unsigned char*>(TPageMemory::Reserve(4 * kHuge));
        ok = ok && own && TPageMemory::CommitAhead(own, 4 * kHuge, false);
        if (ok) {
            own[4 * kHuge - 1] = 'c';
            ok = own[0] == 0 && own[4 * kHuge - 1] == 'c';
            TPageMemory::Release(own, 4 * kHuge, 4 * kHuge);
        }
        TPageMemory::Release(range, 4 * kHuge, 4 * kHuge);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(range[0], 'p');
    TPageMemory::Release(range, 4 * kHuge, 4 * kHuge);
}

} // namespace
