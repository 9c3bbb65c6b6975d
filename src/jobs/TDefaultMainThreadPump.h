#pragma once

#include "jobs/TMainThreadPump.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The pump used when no other is installed: posted calls wait in a queue; WaitUntil sleeps on a
// condition variable and runs them as they come; ProcessPending runs what is queued. Nothing
// polls. Suits programs without an event loop (the command-line tool, the tests).
class TDefaultMainThreadPump : public TMainThreadPump {
public:
    void Post(std::function<void()> call) override;
    void Wake() override;
    void WaitUntil(const std::function<bool()>& done) override;
    void ProcessPending() override;

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::function<void()>> FCalls;
};
