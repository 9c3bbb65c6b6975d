/*
 * Exercises the arena that holds a parsed JSON document, first as a bare allocator and then
 * through whole documents. The early tests fill blocks with known bytes, grow, move and shrink
 * them, and read the bytes back. The later ones load generated records, walk them in text order
 * while handing memory back, and compare the reserved byte count before and after. The last test
 * parses, edits and frees documents on several threads at once. Where a test owns a bare arena, a
 * smart pointer destroys it; otherwise the document root does.
 */
#include "json/TJSONarena.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "json/TJSON.h"
#include "json/TJSONboolean.h"
#include "json/TJSONlist.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobject.h"
#include "json/TJSONstreamed.h"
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
        // Sizes run from 1 to 3000 in a scattered but repeatable order: i = 0 gives 1, i = 1 gives
        // 1920, i = 2 gives 839. The check loop below derives the same sizes again instead of
        // storing them.
        const std::size_t size = 1 + (i * 7919) % 3000;
        char* block = arena->AllocateText(size);
        // The mask keeps the fill value within 0 to 127, so it compares equal whether char is
        // signed or not. Neighbouring blocks get different values, which makes an overlap visible.
        std::memset(block, static_cast<int>(i & 0x7F), size);
        blocks.push_back(block);
        ASSERT_EQ(TJSONarena::Of(block), arena.get());
    }
    // Checking waits until every block exists, so a later allocation that overwrote an earlier
    // block would show up here.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::size_t size = 1 + (i * 7919) % 3000;
        ASSERT_EQ(blocks[i][0], static_cast<char>(i & 0x7F));
        ASSERT_EQ(blocks[i][size - 1], static_cast<char>(i & 0x7F));
    }
    // The text blocks before this one have arbitrary lengths, so the arena has to honour the
    // requested alignment itself.
    auto* aligned = static_cast<char*>(arena->Allocate(24, 8));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 8, 0u);
    int local = 0;
    // An address on the stack belongs to no arena, and the lookup must answer null for it.
    EXPECT_EQ(TJSONarena::Of(&local), nullptr);
}

TEST(TJSONarena, ReallocateGrowsInPlaceOrMovesTheBytes) {
    TArenaPtr arena(TJSONarena::Create());
    char* last = arena->AllocateText(16);
    std::copy_n("0123456789abcdef", 16, last);
    EXPECT_EQ(arena->Reallocate(last, 16, 64, 1), last); // the most recent block grows in place
    char* older = arena->AllocateText(8);
    std::copy_n("ABCDEFGH", 8, older);
    // This one-byte block now follows the older one, which therefore can't grow in place and has
    // to move.
    arena->AllocateText(1);
    auto* moved = static_cast<char*>(arena->Reallocate(older, 8, 100, 1));
    EXPECT_NE(moved, older);
    EXPECT_EQ(std::memcmp(moved, "ABCDEFGH", 8), 0);
    // Into and out of a block of its own.
    auto* big = static_cast<char*>(arena->Reallocate(moved, 100, TJSONarena::kBigBlock * 3, 1));
    EXPECT_EQ(std::memcmp(big, "ABCDEFGH", 8), 0);
    // Marks the very last byte, so the next move proves that the full old size is copied and not
    // just the start.
    big[TJSONarena::kBigBlock * 3 - 1] = 'z';
    auto* bigger = static_cast<char*>(
        arena->Reallocate(big, TJSONarena::kBigBlock * 3, TJSONarena::kBigBlock * 9, 1));
    EXPECT_EQ(std::memcmp(bigger, "ABCDEFGH", 8), 0);
    EXPECT_EQ(bigger[TJSONarena::kBigBlock * 3 - 1], 'z');
    char* tail = arena->AllocateText(50);
    // Shrinking the most recent block returns its last 40 bytes, so the next text allocation
    // starts right at offset 10.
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
        // Until the checks are done, size still holds the old length: Reallocate needs it to know
        // how much to carry over, and the old last byte is looked up with it.
        block = static_cast<char*>(arena->Reallocate(block, size, next, 1));
        ASSERT_EQ(block[0], 'a');
        ASSERT_EQ(block[size - 1], 'z');
        size = next;
        block[size - 1] = 'z';
    }
    for (const std::size_t odd : {std::size_t{40001}, TJSONarena::kHugeChunk + 5}) {
        auto* other = static_cast<char*>(arena->Allocate(odd, 1));
        // Writing the whole block shows that all of its bytes are usable, not only the two ends.
        std::memset(other, 1, odd);
    }
    EXPECT_GE(arena->BytesReserved(), size);
}

// A document of many records (a few MB, so the input is mapped and fills many chunks), with
// escaped and non-ASCII texts whose decoded bytes live in the arena, not in the input.
std::string RecordsText(int records) {
    std::string text = "{\"records\":[";
    for (int i = 0; i < records; ++i) {
        text += (i ? ",{" : "{");
        // Record 8 reads id 8, name n8, esc a, newline, 8, then a field é with true, list 8.5,
        // null and an empty list, and wide ü1, since 8 % 7 is 1. The é is written as a JSON
        // escape, while the ü goes in as plain UTF-8.
        text += "\"id\":" + std::to_string(i) + ",\"name\":\"n" + std::to_string(i) + "\"";
        text += ",\"esc\":\"a\\n" + std::to_string(i) + "\",\"\\u00e9\":true";
        text += ",\"list\":[" + std::to_string(i) + ".5,null,[]],\"wide\":\"\u00fc" +
                std::to_string(i % 7) + "\"}";
    }
    return text + "]}";
}

// Reads the document depth first as the tree loader does, giving memory back behind every
// scalar, and checks every value on the way: a block given back too early would be read after
// it was unmapped or freed.
TEST(TJSONarena, ReleaseBehindAPassInTextOrderKeepsWhatIsAhead) {
    // mkstemp writes the chosen name over the X characters, so this must be a writable array.
    char path[] = "/tmp/halvoren-arena-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const int records = 60000;
    const std::string text = RecordsText(records);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    TJSONroot root = TJSONstreamed::LoadFromFile(path);
    // The name can go before the document is read, because on POSIX a file mapping outlives the
    // removal of its file.
    std::remove(path);
    ASSERT_TRUE(root);
    TJSONarena* arena = TJSONarena::Of(root.get());
    const std::size_t before = arena->BytesReserved();
    const auto* list = static_cast<const TJSONobject*>(root.get())->GetFieldByIndex(0);
    ASSERT_EQ(list->GetCount(), records);
    std::size_t halfway = 0;
    // Finds the text position to pass along with a value. A field uses its name, which comes
    // before the value in the text; a list element uses its own string or number text. A null in a
    // list has neither, so the position stays null.
    const auto scalar = [&](const TJSONbase* value, std::string_view name) {
        const char* at = name.empty() ? nullptr : name.data();
        if (!at && value->Kind() == jsString) {
            at = static_cast<const TJSONstring*>(value)->Text().data();
        } else if (!at && value->Kind() == jsNumber) {
            at = static_cast<const TJSONnumber*>(value)->Text().data();
        }
        arena->ReleaseBehind(value, at);
    };
    for (int i = 0; i < records; ++i) {
        const auto* record =
            static_cast<const TJSONobject*>(static_cast<const TJSONcustomlist*>(list)->Items()[i]);
        ASSERT_EQ(record->Count(), 6);
        const std::string n = std::to_string(i);
        ASSERT_EQ(record->GetNameOf(0), "id");
        ASSERT_EQ(static_cast<const TJSONnumber*>(record->GetFieldByIndex(0))->Text(), n);
        // The value must be checked before this call, since its memory may be gone afterwards. The
        // record itself is still needed for the next fields.
        scalar(record->GetFieldByIndex(0), record->GetNameOf(0));
        ASSERT_EQ(static_cast<const TJSONstring*>(record->GetFieldByIndex(1))->Text(), "n" + n);
        scalar(record->GetFieldByIndex(1), record->GetNameOf(1));
        ASSERT_EQ(static_cast<const TJSONstring*>(record->GetFieldByIndex(2))->Text(), "a\n" + n);
        scalar(record->GetFieldByIndex(2), record->GetNameOf(2));
        // The escaped name arrives decoded, as the two UTF-8 bytes of é.
        ASSERT_EQ(record->GetNameOf(3), "\xC3\xA9");
        ASSERT_TRUE(static_cast<const TJSONboolean*>(record->GetFieldByIndex(3))->Value());
        scalar(record->GetFieldByIndex(3), record->GetNameOf(3));
        const auto* inner = static_cast<const TJSONcustomlist*>(record->GetFieldByIndex(4));
        ASSERT_EQ(inner->Count(), 3);
        ASSERT_EQ(static_cast<const TJSONnumber*>(inner->Items()[0])->Text(), n + ".5");
        scalar(inner->Items()[0], {});
        ASSERT_EQ(inner->Items()[1]->Kind(), jsNull);
        scalar(inner->Items()[1], {});
        ASSERT_EQ(inner->Items()[2]->GetCount(), 0);
        ASSERT_EQ(static_cast<const TJSONstring*>(record->GetFieldByIndex(5))->Text(),
                  "\xC3\xBC" + std::to_string(i % 7));
        scalar(record->GetFieldByIndex(5), record->GetNameOf(5));
        // Taken after record 30000, when 30001 of the 60000 records have been passed.
        if (i == records / 2) {
            halfway = arena->BytesReserved();
        }
    }
    EXPECT_LT(halfway, before * 3 / 4) << "memory behind the pass is given back";
    EXPECT_LT(arena->BytesReserved(), before / 4); // the last chunk and pages of text stay
    root.reset();                                  // frees what is left
}

TEST(TJSONarena, NothingIsReleasedBehindADocumentWithHeapValues) {
    TJSONroot root = TJSON::ParseText(RecordsText(20000));
    ASSERT_TRUE(root);
    auto* list = static_cast<TJSONcustomlist*>(
        static_cast<const TJSONobject*>(root.get())->GetFieldByIndex(0));
    // The number comes from the heap and goes behind the 20000 parsed records, so index 19999
    // below is still a record.
    list->Add(new TJSONnumber(1)); // freeing the document now walks it
    TJSONarena* arena = TJSONarena::Of(root.get());
    const std::size_t before = arena->BytesReserved();
    const auto* last = static_cast<const TJSONobject*>(list->Items()[19999]);
    // Nearly the whole document lies behind this value, so an unchanged total means that the
    // release was declined, not that there was little to give back.
    arena->ReleaseBehind(last->GetFieldByIndex(0), nullptr);
    EXPECT_EQ(arena->BytesReserved(), before);
}

TEST(TJSONarena, DocumentsOnManyThreads) {
    // Parsing, changing and freeing documents at once on several threads, and freeing a
    // document on another thread than the one that parsed it.
    constexpr int kThreads = 4;
    // Sized before the threads start, so each can move its document into its own slot without a
    // lock or a reallocation.
    std::vector<TJSONroot> handedOver(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is copied because the loop goes on changing it while the thread runs.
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
                // Drops the inner list, which by now mixes two parsed numbers with twenty from the
                // heap.
                static_cast<TJSONcustomlist*>(root.get())->Delete(0);
                // Earlier rounds free their document on the thread that parsed it; only the last
                // one is passed on. Thread 3 fills slot 0, so every slot has one writer.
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
