#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The stack of every C++ throw in the process, recorded at the moment of the throw (by standing in
// for the C++ runtime's throw entry point), so that an exception caught far away — in the event
// loop, or on another thread after being carried there — can still show where it came from.
//
// Recording takes no lock that can block for long and allocates nothing: the last kSlots throws
// of the whole process are kept in a fixed ring. A stack is found again by the address of the
// thrown object, newest first, which also finds an exception carried to another thread as a
// std::exception_ptr; it is lost only after kSlots newer throws.
class TThrowStacks {
public:
    static constexpr std::size_t kSlots = 64;
    static constexpr std::size_t kMaxFrames = 62;

    struct TRaw {
        const void* Object = nullptr;
        long ThreadId = 0;                  // the kernel's id of the throwing thread
        std::time_t When = 0;               // wall clock of the throw
        std::vector<std::uintptr_t> Frames; // innermost first, starting with the thrower
    };

    // The newest recorded throw of `object`; an empty result (no frames) when none is kept.
    static TRaw Find(const void* object);
    // The newest throw recorded on the thread with the kernel id `threadId`.
    static TRaw LatestOnThread(long threadId);
    // The calling thread's kernel id.
    static long CurrentThreadId();

    // Called by the throw hook; public so that the hook needs no friend.
    static void Record(const void* object) noexcept;
};
