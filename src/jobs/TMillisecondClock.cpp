/*
 * Cuts the steady clock's milliseconds to their low 32 bits, so 4294967301 reads as 5.
 */
#include "jobs/TMillisecondClock.h"

#include <chrono>

uint32_t MillisecondClock() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}
