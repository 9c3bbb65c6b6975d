/*
 * Checks the state a job keeps for itself, with no pool or thread: the marks and the clock times
 * taken with them, the time spent worked out from these, and whether the required jobs are done.
 * The tests call the setters or write the fields directly.
 */
#include "jobs/TThreadJob.h"
#include "jobs/TMillisecondClock.h"

#include <gtest/gtest.h>

namespace {

class TPlainJob : public TThreadJob {
public:
    void ProcessJob() override {}
};

TEST(TThreadJob, StartAndCompleteTakeTheClockOnlyWhenSet) {
    TPlainJob job;
    EXPECT_FALSE(job.Started);
    EXPECT_FALSE(job.Completed);
    EXPECT_EQ(job.StartedAt, 0u);
    EXPECT_EQ(job.CompletedAt, 0u);

    const uint32_t before = MillisecondClock();
    job.SetStarted(true);
    job.SetCompleted(true);
    const uint32_t after = MillisecondClock();
    EXPECT_TRUE(job.Started && job.Completed);
    // Unsigned differences stay right even if the clock wrapped in between.
    EXPECT_LE(job.StartedAt - before, after - before);
    EXPECT_LE(job.CompletedAt - job.StartedAt, after - before);

    // Clearing the mark must leave the time of the last start as it is.
    const uint32_t startedAt = job.StartedAt;
    job.SetStarted(false);
    EXPECT_FALSE(job.Started);
    EXPECT_EQ(job.StartedAt, startedAt);
}

TEST(TThreadJob, TimeSpentIsRightAcrossAClockWrap) {
    TPlainJob job;
    // There are 0x10 ticks up to the wrap and 0x10 after it: modulo 2^32, 0x10 - 0xFFFFFFF0 is
    // 0x20.
    job.StartedAt = 0xFFFFFFF0u;
    job.CompletedAt = 0x10u;
    EXPECT_EQ(job.GetTimeSpent(), 0x20u);
}

TEST(TThreadJob, RequiredJobsCompletedNeedsEveryRequiredJob) {
    TPlainJob job, first, second;
    EXPECT_TRUE(job.RequiredJobsCompleted());
    job.RequiredJobs = {&first, &second};
    first.SetCompleted(true);
    EXPECT_FALSE(job.RequiredJobsCompleted());
    second.SetCompleted(true);
    EXPECT_TRUE(job.RequiredJobsCompleted());
}

} // namespace
