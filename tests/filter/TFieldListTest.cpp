/*
 * Checks how a tree turns into a map of unique level.name keys, built directly from the store,
 * from copied pairs or on a worker thread. A start on the thread drops the old map, and readers
 * get null until the new one is complete. Most thread tests use a hook that runs on the worker
 * before the build, which lets them look at a build in progress. Results are read after WaitFor,
 * or after BuildNow, which needs no wait.
 */
#include "filter/TFieldList.h"
#include "filter/TBuildListThread.h"
#include "filter/TFieldPairs.h"
#include "tree/TNodeStore.h"

#include "TTreeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using filter_test::Build;
using filter_test::TTree;

namespace {

std::vector<std::string> Keys(const TFieldMap& map) {
    std::vector<std::string> keys;
    for (const auto& [key, visible] : map) {
        keys.push_back(key);
    }
    return keys;
}

// The level is the depth, counted from 0: deep is at 0 and the nine nested x at 1 to 9, so leaf
// gives 10.leaf. The title under obj and the one under obj2 share 1.title.
constexpr const char* kDocument = R"(
b:s=1
a:n=2
B:s=3
obj:o
  title:s=x
  empty:o
  list:a
    :n=1
    :n=2
    el:o
      y:s=1
deep:o
  x:o
    x:o
      x:o
        x:o
          x:o
            x:o
              x:o
                x:o
                  x:o
                    leaf:s=1
hidden:!s=1
obj2:o
  title:s=again
)";

TEST(FieldList, KeysAreUniqueInByteOrderAndStartVisible) {
    TTree tree;
    Build(tree, kDocument);
    const auto map = TFieldList::BuildFieldList(tree.Store);
    ASSERT_NE(map, nullptr);
    // Containers give no key unless they are empty; array elements give "level." alone;
    // "10." sorts before "2."; capitals before small letters; hidden nodes count.
    EXPECT_EQ(Keys(*map), (std::vector<std::string>{"0.B", "0.a", "0.b", "0.hidden", "1.empty",
                                                    "1.title", "10.leaf", "2.", "3.y"}));
    for (const auto& [key, visible] : *map) {
        EXPECT_TRUE(visible) << key;
    }
}

TEST(FieldList, EmptyTreeHasNoMap) {
    TNodeStore store;
    EXPECT_EQ(TFieldList::BuildFieldList(store), nullptr);
    EXPECT_EQ(TFieldList::FieldKey(12, "name"), "12.name");
    EXPECT_EQ(TFieldList::FieldKey(0, ""), "0.");
}

TEST(FieldList, PairsAreCopiedOutOfTheStore) {
    TFieldPairs pairs;
    {
        TTree tree;
        Build(tree, kDocument);
        pairs = TFieldPairs::Collect(tree.Store);
        tree.Store.Clear();
    }
    // Repeated names are collected once.
    EXPECT_LE(pairs.Size(), 10u);
    // The tree is gone by now, so the keys can only come from text that the pairs own.
    const auto map = TFieldList::BuildFieldList(pairs);
    ASSERT_NE(map, nullptr);
    // Eleven childless nodes give nine keys, since 1.title and 2. each occur twice.
    EXPECT_EQ(map->size(), 9u);
    EXPECT_EQ(map->begin()->first, "0.B");
}

TEST(FieldList, RenamedNodesMergeWithTheirNewName) {
    TNodeStore store;
    const TNodeId a = store.AppendChild(TNodeStore::kRoot, {"x", "1", 2, 1});
    const TNodeId b = store.AppendChild(TNodeStore::kRoot, {"y", "1", 2, 1});
    // Here y becomes x, and next a gets the name it already has. Both nodes then give 0.x, and no
    // key is left for y.
    store.SetName(b, std::string("x"));
    store.SetName(a, "x");
    const auto map = TFieldList::BuildFieldList(store);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Keys(*map), std::vector<std::string>{"0.x"});
}

// Holds the worker until released, so a build can be kept in flight.
struct TGate {
    std::mutex Lock;
    // One condition serves both directions: the worker waits for Open and the test for Entered.
    // Each side checks its own flag, so a wake-up meant for the other does no harm.
    std::condition_variable Changed;
    bool Open = false;
    bool Entered = false;

    // Runs on the worker. Waiting gives up the lock, which lets WaitEntered and Release take it
    // meanwhile.
    void Pass() {
        std::unique_lock lock(Lock);
        Entered = true;
        Changed.notify_all();
        Changed.wait(lock, [this] { return Open; });
    }
    void WaitEntered() {
        std::unique_lock lock(Lock);
        Changed.wait(lock, [this] { return Entered; });
    }
    // The gate stays open afterwards, so a later Pass returns at once.
    void Release() {
        std::lock_guard lock(Lock);
        Open = true;
        Changed.notify_all();
    }
};

TEST(BuildListThread, PublishesTheMapOnlyWhenComplete) {
    TTree tree;
    Build(tree, kDocument);
    TBuildListThread thread;
    EXPECT_EQ(thread.FieldMap(), nullptr) << "no map before the first build";
    TGate gate;
    std::atomic<int> built{0};
    thread.SetBeforeBuildHook([&] { gate.Pass(); });
    thread.SetOnBuilt([&] { ++built; });
    ASSERT_TRUE(thread.Start(tree.Store));
    // The pairs must be copied before the hook runs. Clear below waits for that copy, and with the
    // worker held at the gate it would otherwise never return.
    gate.WaitEntered();
    EXPECT_TRUE(thread.Running());
    EXPECT_EQ(thread.FieldMap(), nullptr) << "readers find no map while it builds";
    // Exclusive: a second request while one runs is dropped.
    EXPECT_FALSE(thread.Start(tree.Store));
    // The worker works on its own copy: the tree may change meanwhile.
    tree.Store.Clear();
    gate.Release();
    // The counter is read right after this, so WaitFor may return only when the built callback has
    // run.
    thread.WaitFor();
    EXPECT_FALSE(thread.Running());
    ASSERT_NE(thread.FieldMap(), nullptr);
    EXPECT_EQ(thread.FieldMap()->size(), 9u);
    EXPECT_EQ(built.load(), 1);

    // The next build discards the map; an empty tree leaves none.
    thread.SetBeforeBuildHook(nullptr);
    ASSERT_TRUE(thread.Start(tree.Store));
    thread.WaitFor();
    EXPECT_EQ(thread.FieldMap(), nullptr);
    // The callback comes for an empty tree too, so it does not mean that a map exists.
    EXPECT_EQ(built.load(), 2);
}

// The pairs are read on the worker: a change made right after Start waits until they are.
TEST(BuildListThread, ChangesRightAfterStartWaitForThePairs) {
    TTree tree;
    Build(tree, kDocument);
    TBuildListThread thread;
    ASSERT_TRUE(thread.Start(tree.Store));
    // The first node is b. Had the new name got in, 0.renamed would replace 0.b and the size would
    // still be 9, which is why the key itself is looked up below.
    tree.Store.SetName(tree.Store.First(), "renamed");
    tree.Store.Clear();
    thread.WaitFor();
    ASSERT_NE(thread.FieldMap(), nullptr);
    EXPECT_EQ(thread.FieldMap()->size(), 9u);
    EXPECT_EQ(thread.FieldMap()->count("0.renamed"), 0u);
}

TEST(BuildListThread, ABuildToldToStopBeforeItBeganIsSkipped) {
    TTree tree;
    Build(tree, kDocument);
    auto thread = std::make_unique<TBuildListThread>();
    // Puts a map in place first, so the null at the end shows that Start dropped it and the
    // stopped build published nothing.
    thread->BuildNow(tree.Store);
    ASSERT_NE(thread->FieldMap(), nullptr);
    (*thread->FieldMap())["0.a"] = false; // the preferences window changes flags
    EXPECT_FALSE(thread->FieldMap()->at("0.a"));

    TGate gate;
    std::atomic<int> built{0};
    thread->SetBeforeBuildHook([&] { gate.Pass(); });
    thread->SetOnBuilt([&] { ++built; });
    ASSERT_TRUE(thread->Start(tree.Store));
    gate.WaitEntered();
    // The worker is still in the hook, so the stop request is certain to arrive before the build
    // begins.
    thread->Terminate();
    gate.Release();
    thread->WaitFor();
    EXPECT_EQ(thread->FieldMap(), nullptr);
    EXPECT_EQ(built.load(), 0);
    EXPECT_FALSE(thread->Start(tree.Store)) << "a stopped thread takes no more requests";
    thread.reset(); // destroying an idle, stopped thread returns at once
}

TEST(BuildListThread, DestroyingWaitsForARunningBuild) {
    TTree tree;
    Build(tree, kDocument);
    std::atomic<bool> finished{false};
    {
        // There is no WaitFor in this block: the destructor at its end has to do the waiting. The
        // flag lives outside because it is read after the thread is gone.
        TBuildListThread thread;
        thread.SetBeforeBuildHook([&] {
            // The pause makes a destructor that returned too early visible, as the flag would
            // still be false.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
        ASSERT_TRUE(thread.Start(tree.Store));
    }
    EXPECT_TRUE(finished.load());
}

} // namespace
