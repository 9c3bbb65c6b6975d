/*
 * Proves that the call stack of a throw can still be found once the exception has been caught,
 * even in another thread. A throw is recorded with its frames and thread id; Find looks it up by
 * the address of the exception object, and LatestOnThread serves thrown values that have no such
 * address. TCaughtException::Describe supplies the class name, message and object from an
 * exception_ptr, and TStackList::Symbolise turns raw frames into names. The tests need function
 * names and line information in the test binary.
 */
#include "messages/TThrowStacks.h"
#include "messages/EAbort.h"
#include "messages/TCaughtException.h"
#include "messages/TStackList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A class of its own, so that the reported name has to be the thrown type and not the standard
// base it is caught as.
class ENodeMissing : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Without inlining each level keeps a frame of its own: depth 3 gives four calls of this function,
// the last of which throws.
[[gnu::noinline]] void ThrowFromDeepInside(int depth) {
    if (depth == 0)
        throw ENodeMissing("no such node");
    ThrowFromDeepInside(depth - 1);
    asm volatile(""); // keeps the recursion from becoming a loop
}

[[gnu::noinline]] void ThrowAnInt() {
    throw 42;
}

// Looks for a part of the name, because symbol names also carry the namespace and the parameter
// list.
bool NamesFunction(const std::vector<TStackEntry>& stack, const std::string& name) {
    for (const TStackEntry& e : stack)
        if (e.Function.find(name) != std::string::npos)
            return true;
    return false;
}

TEST(TThrowStacksTest, TheStackIsTheThrowersNotTheCatchers) {
    try {
        ThrowFromDeepInside(3);
        FAIL() << "no throw";
    } catch (const std::exception& e) {
        // Ten throws and catches in between must not hide it.
        for (int i = 0; i < 10; ++i) {
            try {
                throw std::runtime_error("noise");
            } catch (const std::exception&) {
            }
        }
        // Casting to const void* gives the start of the complete object, whichever base class the
        // handler names. The address of the base part could differ and would then not be found.
        const TThrowStacks::TRaw raw = TThrowStacks::Find(dynamic_cast<const void*>(&e));
        ASSERT_FALSE(raw.Frames.empty());
        EXPECT_EQ(raw.ThreadId, TThrowStacks::CurrentThreadId());
        const std::vector<TStackEntry> stack = TStackList::Symbolise(raw.Frames);
        ASSERT_FALSE(stack.empty());
        // The first frame is the throwing function itself, with its source line.
        EXPECT_NE(stack.front().Function.find("ThrowFromDeepInside"), std::string::npos)
            << stack.front().Function;
        EXPECT_NE(stack.front().File.find("TThrowStacksTest.cpp"), std::string::npos);
        EXPECT_GT(stack.front().Line, 0u);
        // Ties the test to the name of its binary; renaming that target breaks this check.
        EXPECT_NE(stack.front().Module.find("test_messages"), std::string::npos);
        EXPECT_TRUE(NamesFunction(stack, "TheStackIsTheThrowersNotTheCatchers"));
    }
}

TEST(TThrowStacksTest, ACarriedExceptionKeepsTheStackOfItsThread) {
    std::exception_ptr carried;
    long workerId = 0;
    std::thread worker([&] {
        workerId = TThrowStacks::CurrentThreadId();
        try {
            ThrowFromDeepInside(1);
        } catch (...) {
            // The exception_ptr keeps the object alive after the handler and the thread have
            // ended, so its address can still be looked up. The join below makes both captured
            // variables ready to read.
            carried = std::current_exception();
        }
    });
    worker.join();
    const TCaughtException caught = TCaughtException::Describe(carried);
    EXPECT_TRUE(caught.IsException);
    EXPECT_FALSE(caught.IsAbort);
    EXPECT_EQ(caught.ClassName, "(anonymous namespace)::ENodeMissing");
    EXPECT_EQ(caught.Message, "no such node");
    const TThrowStacks::TRaw raw = TThrowStacks::Find(caught.Object);
    EXPECT_EQ(raw.ThreadId, workerId);
    EXPECT_TRUE(NamesFunction(TStackList::Symbolise(raw.Frames), "ThrowFromDeepInside"));
    // Library throws are recorded too.
    try {
        (void)std::vector<int>().at(3);
    } catch (const std::exception& e) {
        EXPECT_FALSE(TThrowStacks::Find(dynamic_cast<const void*>(&e)).Frames.empty());
    }
}

TEST(TThrowStacksTest, ObjectsThatAreNoExceptionsAreFoundByTheirThread) {
    std::exception_ptr error;
    try {
        ThrowAnInt();
    } catch (...) {
        error = std::current_exception();
    }
    const TCaughtException caught = TCaughtException::Describe(error);
    EXPECT_FALSE(caught.IsException);
    EXPECT_EQ(caught.ClassName, "int");
    // A thrown int gives no object address to search by, so the thread id has to do. That finds
    // the latest throw on the thread, so nothing else may be thrown here before the lookup.
    EXPECT_EQ(caught.Object, nullptr);
    const auto raw = TThrowStacks::LatestOnThread(TThrowStacks::CurrentThreadId());
    EXPECT_TRUE(NamesFunction(TStackList::Symbolise(raw.Frames), "ThrowAnInt"));

    EXPECT_TRUE(TCaughtException::Describe(std::make_exception_ptr(EAbort())).IsAbort);
    // Null is accepted by both calls and gives an empty description or an empty stack.
    EXPECT_TRUE(TCaughtException::Describe(nullptr).ClassName.empty());
    EXPECT_TRUE(TThrowStacks::Find(nullptr).Frames.empty());
}

} // namespace
