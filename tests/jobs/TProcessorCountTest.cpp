/*
 * Checks GetNumberOfProcessors against the variable NUMBER_OF_PROCESSORS: a case sets or removes
 * it, calls the function and compares the result with its own number or with the system's count.
 * The fixture saves the variable before a case and puts it back afterwards, so that no case
 * changes what later tests in the process see.
 */
#include "jobs/TProcessorCount.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

struct TCountCase {
    const char* Value; // nullptr: the variable is not set
    int32_t Expected;  // 0: the system's own count
};

class TProcessorCountTest : public ::testing::TestWithParam<TCountCase> {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("NUMBER_OF_PROCESSORS")) {
            FHadValue = true;
            // Copied into a string, as the text behind getenv's pointer may change once setenv is
            // called.
            FOld = old;
        }
    }
    void TearDown() override {
        if (FHadValue)
            setenv("NUMBER_OF_PROCESSORS", FOld.c_str(), 1);
        else
            unsetenv("NUMBER_OF_PROCESSORS");
    }

private:
    bool FHadValue = false;
    std::string FOld;
};

TEST_P(TProcessorCountTest, ReadsTheEnvironmentOrFallsBackToTheSystem) {
    const TCountCase& c = GetParam();
    if (c.Value)
        setenv("NUMBER_OF_PROCESSORS", c.Value, 1);
    else
        unsetenv("NUMBER_OF_PROCESSORS");
    const unsigned system = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when it cannot tell; the expected count is then 1.
    const int32_t fallback = system == 0 ? 1 : static_cast<int32_t>(system);
    EXPECT_EQ(GetNumberOfProcessors(), c.Expected == 0 ? fallback : c.Expected)
        << (c.Value ? c.Value : "(unset)");
}

// 4294967297 is 2^32 + 1: cut to 32 bits it would pass for 1, so the range has to be checked
// before narrowing.
INSTANTIATE_TEST_SUITE_P(
    Values, TProcessorCountTest,
    ::testing::Values(TCountCase{"4", 4}, TCountCase{"1", 1}, TCountCase{"64", 64},
                      TCountCase{" 6 ", 6}, TCountCase{"+3", 3}, TCountCase{"007", 7},
                      TCountCase{nullptr, 0}, TCountCase{"", 0}, TCountCase{"   ", 0},
                      TCountCase{"abc", 0}, TCountCase{"3x", 0}, TCountCase{"2.5", 0},
                      TCountCase{"0x10", 0}, TCountCase{"+-3", 0}, TCountCase{"0", 0},
                      TCountCase{"-2", 0}, TCountCase{"4294967297", 0},
                      TCountCase{"99999999999999999999", 0}));

} // namespace
