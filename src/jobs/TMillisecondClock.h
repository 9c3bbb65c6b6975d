#pragma once

#include <cstdint>

// The job clock: milliseconds of a monotonic clock, cut to 32 bits, so it wraps about every
// 49.7 days. Differences of two readings taken less than that apart are right in unsigned
// arithmetic across a wrap. There is no timer period to set: the clock is always 1 ms fine.
uint32_t MillisecondClock();
