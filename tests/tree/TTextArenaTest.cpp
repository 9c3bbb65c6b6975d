#include "tree/TTextArena.h"
#include "tree/TNamePool.h"
#include "tree/TNodeStore.h"

#include "AddressSpace.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(TTextArena, GivesBackEveryTextAtAStableAddress) {
    TTextArena arena;
    EXPECT_EQ(arena.Add(""), 0u);
    EXPECT_EQ(arena.Get(0), "");
    // Lengths around the steps of the length prefix, the own-chunk size and the chunk size.
    std::vector<std::string> texts;
    for (const std::size_t size :
         {1u, 127u, 128u, 16383u, 16384u, 262143u, 262144u, 1048575u, 1048576u, 3000000u}) {
        std::string t(size, 'a');
        t.front() = 'x';
        t.back() = 'y';
        texts.push_back(t);
    }
    std::mt19937 random(3);
    for (int i = 0; i < 50000; ++i) {
        texts.push_back(std::string(random() % 200 + 1, char('a' + i % 26)));
    }
    std::vector<TTextRef> refs;
    std::vector<const char*> addresses;
    for (const std::string& t : texts) {
        refs.push_back(arena.Add(t));
        addresses.push_back(arena.Get(refs.back()).data());
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(arena.Get(refs[i]), texts[i]) << i;
        ASSERT_EQ(arena.Get(refs[i]).data(), addresses[i]) << i;
    }
    // Embedded zero bytes are part of the text.
    const std::string zeros("a\0b\0", 4);
    EXPECT_EQ(arena.Get(arena.Add(zeros)), zeros);
    arena.Clear();
    EXPECT_EQ(arena.BytesReserved(), 0u);
    EXPECT_EQ(arena.Get(arena.Add("again")), "again");
}

TEST(TTextArena, PairsGiveBackBothTextsAndShareACommonStart) {
    const std::string longText(300, 'n'); // a length prefix of two bytes
    const std::string digits57 = "0.1000000000000000055511151231257827021181583404541015625";
    struct TCase {
        std::string first, second;
        bool shared; // stored once: the length of the second, then the second as a text
    } cases[] = {{"0.3", "0.30000000000000004", true},
                 {"120.313380662744", "120.31338066274427", true},
                 {"0.1", digits57, true},
                 {"", "-0", true},
                 {"1.23456789012346E17", "123456789012345678", false},
                 {"", "", false},
                 {"7", "7", false},
                 // Lengths a shared pair's next byte could be taken for.
                 {"1.5", std::string(0x20, '1'), false},
                 {"x", std::string(0x65, 'e'), false},
                 {"0", "0" + std::string(200, '1'), false}, // too long to share
                 {"ab", std::string("ab\x01", 3), false},   // what follows is no mark
                 {"ab", std::string("ab\x80", 3), false},
                 {longText, "7", false},
                 {"0", longText, false}};
    // The first pair of a new arena takes the slow path, the later ones the inline one.
    TTextArena arena;
    arena.Add("first");
    std::vector<TTextRef> refs;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        TTextArena fresh;
        const TTextRef alone = fresh.AddPair(c.first, c.second);
        EXPECT_EQ(fresh.Get(alone), c.first);
        EXPECT_EQ(fresh.Second(alone), c.second);
        const std::size_t before = arena.BytesReserved();
        refs.push_back(arena.AddPair(c.first, c.second));
        EXPECT_NE(refs.back(), 0u) << "a pair is never the empty text";
        const std::size_t used = arena.BytesReserved() - before;
        if (c.shared) {
            EXPECT_EQ(used, c.second.size() + 2);
        } else {
            EXPECT_GE(used, c.first.size() + c.second.size() + 2);
        }
        EXPECT_EQ(fresh.BytesReserved(), used + 1);
        arena.Add("between"); // texts added later do not touch the pair
    }
    for (std::size_t i = 0; i < refs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arena.Get(refs[i]), cases[i].first);
        EXPECT_EQ(arena.Second(refs[i]), cases[i].second);
    }
}

TEST(TNamePool, StoresEachDistinctNameOnce) {
    TNamePool pool;
    EXPECT_EQ(pool.Intern(""), 0u);
    EXPECT_EQ(pool.Get(0), "");
    std::vector<TNameId> ids;
    for (int i = 0; i < 5000; ++i) {
        ids.push_back(pool.Intern("field" + std::to_string(i)));
    }
    EXPECT_EQ(pool.Count(), 5001u);
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "field" + std::to_string(i);
        ASSERT_EQ(pool.Intern(name), ids[i]);
        ASSERT_EQ(pool.Get(ids[i]), name);
    }
    EXPECT_EQ(pool.Count(), 5001u);
    EXPECT_NE(pool.Intern("Field1"), pool.Intern("field1")); // case matters
    // A hint is only taken when it names the same text.
    const TNameId field1 = pool.Intern("field1");
    EXPECT_EQ(pool.Intern("field1", field1), field1);
    EXPECT_EQ(pool.Intern("field2", field1), ids[2]);
    EXPECT_EQ(pool.Intern("field1", 0), field1);
    EXPECT_EQ(pool.Intern("", field1), 0u);
    EXPECT_EQ(pool.Intern("new", field1), pool.Intern("new"));
    EXPECT_EQ(pool.Count(), 5003u);
    pool.Clear();
    EXPECT_EQ(pool.Count(), 1u);
    EXPECT_EQ(pool.Get(pool.Intern("field7")), "field7");
}

// Names added unshared take no entry in the handle pages: they read back among interned ones,
// are not counted, and interning the same text later enters it once, apart from them.
TEST(TNamePool, KeepsUnsharedNamesApartFromInternedOnes) {
    TNamePool pool;
    EXPECT_EQ(pool.AddUnshared(""), 0u);
    std::vector<TNameId> unshared;
    std::vector<TNameId> interned;
    for (int i = 0; i < 20000; ++i) { // past a page of handles
        unshared.push_back(pool.AddUnshared("u" + std::to_string(i)));
        interned.push_back(pool.Intern("i" + std::to_string(i)));
    }
    EXPECT_EQ(pool.Count(), 20001u);
    const TNameId again = pool.Intern("u7");
    EXPECT_NE(again, unshared[7]);
    EXPECT_EQ(pool.Intern("u7"), again);
    EXPECT_NE(pool.AddUnshared("i7"), interned[7]);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(pool.Get(unshared[i]), "u" + std::to_string(i));
        ASSERT_EQ(pool.Get(interned[i]), "i" + std::to_string(i));
    }
    EXPECT_EQ(pool.Get(again), "u7");
    EXPECT_EQ(pool.Intern("u8", unshared[8]), unshared[8]); // a hint leads to its text too
    EXPECT_EQ(pool.Intern("u9", unshared[8]), pool.Intern("u9"));
    EXPECT_EQ(pool.Count(), 20003u);
}

// Names are hashed and compared a word at a time, the short ones and the tails with loads
// that overlap: at every length around the word sizes, a name that differs from another in
// any one byte is another name.
TEST(TNamePool, TellsNamesApartByEveryByte) {
    TNamePool pool;
    for (std::size_t size = 1; size <= 40; ++size) {
        const std::string base(size, 'k');
        const TNameId baseId = pool.Intern(base);
        for (std::size_t at = 0; at < size; ++at) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", byte " << at);
            std::string other = base;
            other[at] = 'K';
            EXPECT_TRUE(TNamePool::SameText(base.data(), base.data(), size));
            EXPECT_FALSE(TNamePool::SameText(base.data(), other.data(), size));
            const TNameId otherId = pool.Intern(other);
            EXPECT_NE(otherId, baseId);
            EXPECT_EQ(pool.Intern(other), otherId);
            EXPECT_EQ(pool.Intern(base), baseId);
            EXPECT_EQ(pool.Get(otherId), other);
        }
    }
    EXPECT_EQ(pool.Count(), 1u + 40u + 40u * 41u / 2u);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Reserved address space counts against `ulimit -v`: under a limit far below the arena's
// 4 GiB a small document must still load, and a full arena must fail as out of memory.
TEST(TTextArena, WorksUnderAnAddressSpaceLimit) {
    EXPECT_TRUE(PassesInAChild([] {
        LimitAddressSpace(rlim_t{512} << 20);
        TNodeStore store;
        const TNodeId node = store.AppendChild(TNodeStore::kRoot, TNodeData{"a", "1", 1, 1});
        bool ok = store.Name(node) == "a" && store.Value(node) == "1";
        TTextArena arena;
        const std::string block(std::size_t{16} << 20, 'x');
        try {
            for (int i = 0; i < 64; ++i) { // 1 GiB: more than the limit leaves
                arena.Add(block);
            }
            ok = false;
        } catch (const std::bad_alloc&) {
        }
        ok = ok && arena.Get(arena.Add("still")) == "still";
        // Arenas of different sizes change places whole: each is released as reserved.
        TTextArena small;
        const TTextRef ref = small.Add("small");
        small.Swap(arena);
        ok = ok && arena.Get(ref) == "small";
        small.Clear();
        arena.Clear();
        return ok && small.Get(small.Add(block)) == block;
    }));
}
#endif

} // namespace
