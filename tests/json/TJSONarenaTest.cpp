#include "json/TJSONarena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "json/TJSON.h"
#include "json/TJSONlist.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobject.h"
#include "json/TJSONstring.h"

namespace {

struct TArenaDeleter {
    void operator()(TJSONarena* arena) const { TJSONarena::Destroy(arena); }
};
using TArenaPtr = std::unique_ptr<TJSONarena, TArenaDeleter>;

TEST(TJSONarena, BlocksKeepTheirBytesAndKnowTheirArena) {
    TArenaPtr arena(TJSONarena::Create());
    std::vector<char*> blocks;
    for (std::size_t i = 0; i < 2000; ++i) { // through several chunk sizes, up to mapped ones
        const std::size_t size = 1 + (i * 7919) % 3000;
        char* block = arena->AllocateText(size);
        std::memset(block, static_cast<int>(i & 0x7F), size);
        blocks.push_back(block);
        ASSERT_EQ(TJSONarena::Of(block), arena.get());
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::size_t size = 1 + (i * 7919) % 3000;
        ASSERT_EQ(blocks[i][0], static_cast<char>(i & 0x7F));
        ASSERT_EQ(blocks[i][size - 1], static_cast<char>(i & 0x7F));
    }
    auto* aligned = static_cast<char*>(arena->Allocate(24, 8));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 8, 0u);
    int local = 0;
    EXPECT_EQ(TJSONarena::Of(&local), nullptr);
}

TEST(TJSONarena, ReallocateGrowsInPlaceOrMovesTheBytes) {
    TArenaPtr arena(TJSONarena::Create());
    char* last = arena->AllocateText(16);
    std::memcpy(last, "0123456789abcdef", 16);
    EXPECT_EQ(arena->Reallocate(last, 16, 64, 1), last); // the most recent block grows in place
    char* older = arena->AllocateText(8);
    std::memcpy(older, "ABCDEFGH", 8);
    arena->AllocateText(1);
    auto* moved = static_cast<char*>(arena->Reallocate(older, 8, 100, 1));
    EXPECT_NE(moved, older);
    EXPECT_EQ(std::memcmp(moved, "ABCDEFGH", 8), 0);
    // Into and out of a block of its own.
    auto* big = static_cast<char*>(arena->Reallocate(moved, 100, TJSONarena::kBigBlock * 3, 1));
    EXPECT_EQ(std::memcmp(big, "ABCDEFGH", 8), 0);
    big[TJSONarena::kBigBlock * 3 - 1] = 'z';
    auto* bigger = static_cast<char*>(
        arena->Reallocate(big, TJSONarena::kBigBlock * 3, TJSONarena::kBigBlock * 9, 1));
    EXPECT_EQ(std::memcmp(bigger, "ABCDEFGH", 8), 0);
    EXPECT_EQ(bigger[TJSONarena::kBigBlock * 3 - 1], 'z');
    char* tail = arena->AllocateText(50);
    arena->Shrink(tail, 50, 10);
    EXPECT_EQ(arena->AllocateText(1), tail + 10);
}

TEST(TJSONarena, BlocksOfAnySizeUpToHugePagesAndBeyond) {
    // Odd sizes, from heap blocks into mapped ones (the text of a large file grows this way
    // while it is read), each checked at both ends; the arena gives them all back at the end.
    TArenaPtr arena(TJSONarena::Create());
    std::size_t size = TJSONarena::kBigBlock + 1;
    auto* block = static_cast<char*>(arena->Allocate(size, 1));
    block[0] = 'a';
    block[size - 1] = 'z';
    for (const std::size_t next : {TJSONarena::kHugeChunk - 7, TJSONarena::kHugeChunk + 1001,
                                   3 * TJSONarena::kHugeChunk + 3}) {
        block = static_cast<char*>(arena->Reallocate(block, size, next, 1));
        ASSERT_EQ(block[0], 'a');
        ASSERT_EQ(block[size - 1], 'z');
        size = next;
        block[size - 1] = 'z';
    }
    for (const std::size_t odd : {std::size_t{40001}, TJSONarena::kHugeChunk + 5}) {
        auto* other = static_cast<char*>(arena->Allocate(odd, 1));
        std::memset(other, 1, odd);
    }
    EXPECT_GE(arena->BytesReserved(), size);
}

TEST(TJSONarena, DocumentsOnManyThreads) {
    // Parsing, changing and freeing documents at once on several threads, and freeing a
    // document on another thread than the one that parsed it.
    constexpr int kThreads = 4;
    std::vector<TJSONroot> handedOver(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &handedOver] {
            for (int i = 0; i < 200; ++i) {
                TJSONroot root = TJSON::ParseText(R"([[1,2],{"a":[3],"b":"x"}])");
                auto* list = static_cast<TJSONcustomlist*>(root->GetChild(0));
                for (int k = 0; k < 20; ++k) {
                    list->Add(new TJSONnumber(k));
                }
                static_cast<TJSONstring*>(
                    static_cast<TJSONobject*>(root->GetChild(1))->OldGetField("b"))
                    ->SetText("changed");
                static_cast<TJSONcustomlist*>(root.get())->Delete(0);
                if (i == 199) {
                    handedOver[(t + 1) % kThreads] = std::move(root);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<std::thread> freers;
    for (auto& root : handedOver) {
        ASSERT_TRUE(root);
        freers.emplace_back([&root] { root.reset(); });
    }
    for (auto& thread : freers) {
        thread.join();
    }
}

} // namespace
