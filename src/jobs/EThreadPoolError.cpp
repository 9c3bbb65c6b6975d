/*
 * Gives the suspended and the busy error their fixed texts, so throwing them needs no arguments.
 */
#include "jobs/EThreadPoolError.h"

EThreadPoolSuspended::EThreadPoolSuspended()
    : EThreadPoolError("The thread pool is currently suspended, you need to resume it first.") {}

EThreadPoolBusy::EThreadPoolBusy()
    : EThreadPoolError(
          "The thread pool is currently busy, you need to wait until you can reset the jobs.") {}
