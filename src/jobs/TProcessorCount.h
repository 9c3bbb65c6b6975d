#pragma once

#include <atomic>
#include <cstdint>

// The number of workers a new thread pool starts. Set once at start-up by
// SetNumberOfOptimalThreads(); may be changed later (tests do) before creating pools.
extern std::atomic<int32_t> NumberOfOptimalThreads;

// The processor count: the environment variable "NUMBER_OF_PROCESSORS" read as a decimal
// integer (optional sign, surrounding blanks allowed, must fit 32 bits). When it is missing,
// not a number, or below 1 (a pool needs a worker), the count the system reports is used
// instead, and 1 when the system cannot tell. Always at least 1.
int32_t GetNumberOfProcessors();

// Stores GetNumberOfProcessors() in NumberOfOptimalThreads.
void SetNumberOfOptimalThreads();
