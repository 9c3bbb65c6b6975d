#include "messages/TThrowStacks.h"

#define BOOST_STACKTRACE_LINK
#include <boost/stacktrace/safe_dump_to.hpp>

#include <array>
#include <atomic>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct TSlot {
    const void* Object = nullptr;
    long ThreadId = 0;
    std::time_t When = 0;
    std::size_t Count = 0;
    std::array<std::uintptr_t, TThrowStacks::kMaxFrames + 1> Frames{}; // + the end mark
};

// A spin lock and not a mutex: the hook runs inside every throw, also while the process is low on
// memory or shutting down, and holds the lock only to copy one small slot.
class TSpin {
public:
    void lock() noexcept {
        while (FFlag.test_and_set(std::memory_order_acquire)) {
        }
    }
    void unlock() noexcept { FFlag.clear(std::memory_order_release); }

private:
    std::atomic_flag FFlag = ATOMIC_FLAG_INIT;
};

struct TRing {
    TSpin Lock;
    std::size_t Next = 0; // slot to write next
    std::size_t Used = 0;
    std::array<TSlot, TThrowStacks::kSlots> Slots;
};

TRing& Ring() {
    static TRing ring;
    return ring;
}

template <class Match> TThrowStacks::TRaw FindNewest(Match match) {
    TRing& ring = Ring();
    TThrowStacks::TRaw raw;
    ring.Lock.lock();
    for (std::size_t i = 0; i < ring.Used; ++i) {
        const TSlot& slot =
            ring.Slots[(ring.Next + TThrowStacks::kSlots - 1 - i) % TThrowStacks::kSlots];
        if (!match(slot))
            continue;
        raw.Object = slot.Object;
        raw.ThreadId = slot.ThreadId;
        raw.When = slot.When;
        ring.Lock.unlock();
        // Copied outside the lock: the vector may allocate.
        raw.Frames.assign(slot.Frames.begin(), slot.Frames.begin() + static_cast<long>(slot.Count));
        return raw;
    }
    ring.Lock.unlock();
    return raw;
}

} // namespace

[[gnu::noinline]] void TThrowStacks::Record(const void* object) noexcept {
    TSlot slot;
    slot.Object = object;
    slot.ThreadId = CurrentThreadId();
    slot.When = std::time(nullptr);
    // Skip this function and the hook, so that the first frame is the one that threw.
    const std::size_t written =
        boost::stacktrace::safe_dump_to(2, slot.Frames.data(), sizeof slot.Frames);
    slot.Count = written > 0 ? written - 1 : 0; // less the end mark
    TRing& ring = Ring();
    ring.Lock.lock();
    ring.Slots[ring.Next] = slot;
    ring.Next = (ring.Next + 1) % kSlots;
    if (ring.Used < kSlots)
        ++ring.Used;
    ring.Lock.unlock();
}

TThrowStacks::TRaw TThrowStacks::Find(const void* object) {
    if (!object)
        return {};
    return FindNewest([object](const TSlot& s) { return s.Object == object; });
}

TThrowStacks::TRaw TThrowStacks::LatestOnThread(long threadId) {
    return FindNewest([threadId](const TSlot& s) { return s.ThreadId == threadId; });
}

long TThrowStacks::CurrentThreadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

// The C++ runtime's throw entry point, which every throw expression calls. This definition stands
// in for the runtime's own: it records the stack and hands over to the next definition in the
// lookup order (the runtime's, or a sanitizer's that forwards to it). The runtime's header is not
// included, because it declares the function with a type this translation unit cannot repeat.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the runtime's own name is what stands in.
extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
    using TThrow = void (*)(void*, void*, void (*)(void*));
    static const TThrow next = reinterpret_cast<TThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    TThrowStacks::Record(object);
    next(object, type, destroy);
    __builtin_unreachable();
}
