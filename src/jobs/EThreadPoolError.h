#pragma once

#include <stdexcept>

// Errors the thread pool raises. They carry only their message, so callers that show errors
// to the user can do so by the text; the two subclasses let code tell the cases apart.
class EThreadPoolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ExecuteJobs on a pool whose SuspendCount is above 0.
class EThreadPoolSuspended : public EThreadPoolError {
public:
    EThreadPoolSuspended();
};

// ResetJobs while a batch is still running.
class EThreadPoolBusy : public EThreadPoolError {
public:
    EThreadPoolBusy();
};
