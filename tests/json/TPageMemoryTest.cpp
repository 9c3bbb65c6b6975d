#include "json/TPageMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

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
