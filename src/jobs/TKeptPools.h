#pragma once

#include <memory>

class TStaticThreadPool;

// Thread pools kept for the program's life, so that a batch does not pay for starting and
// stopping a worker per core (2.5–4 ms each time, far more than a small document's load).
//
// Take gives an idle pool with the default settings and NumberOfOptimalThreads workers (a new
// one when none is kept); Give takes it back after its batch is complete. A pool that was left
// suspended, resized, holding jobs or with other settings is freed instead of kept, so the next
// batch always starts from what a fresh pool would be. Safe from any thread. The kept pools are
// never destroyed: their idle workers end with the process. A fork stops the idle ones first,
// and the child starts with none.
class TKeptPools {
public:
    static std::unique_ptr<TStaticThreadPool> Take();
    static void Give(std::unique_ptr<TStaticThreadPool> pool);
    // Stops and frees every idle kept pool, for a caller that needs the process to have no
    // threads but its own (before a fork under ThreadSanitizer, which refuses threads started
    // after forking a multi-threaded process).
    static void FreeIdle();
};
