#include "rounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A job that appends its name to log at every call, and fails at the calls whose numbers
// (from 0) are in failures.
TimedJob loggingJob(std::string& log, char name, std::vector<int> failures = {})
{
    return {[&log, name, failures, call = 0]() mutable {
                log += name;
                const bool failed = std::find(failures.begin(), failures.end(), call) != failures.end();
                ++call;
                return !failed;
            },
            {}};
}

TEST(RoundsTest, JobsTakeTurnsInTheOppositeOrderEachRoundAfterOneUncountedRound)
{
    std::string log;
    const Rounds rounds = timeInRounds({loggingJob(log, 'a'), loggingJob(log, 'b'), loggingJob(log, 'c')}, 3, 2);
    EXPECT_EQ(log, "ccbbaa"   // the round that warms up, not counted
                   "aabbcc"
                   "ccbbaa"
                   "aabbcc");
    ASSERT_EQ(rounds.seconds.size(), 3u);
    for (const std::vector<double>& job : rounds.seconds) {
        EXPECT_EQ(job.size(), 3u);
        for (double seconds : job)
            EXPECT_GE(seconds, 0.0);
    }
    EXPECT_EQ(rounds.failedRounds, 0);
}

TEST(RoundsTest, PrepareRunsBeforeEveryCallOfItsJob)
{
    std::string log;
    TimedJob job = loggingJob(log, 'r');
    job.prepare = [&log] { log += 'p'; };
    timeInRounds({job}, 2, 2);
    EXPECT_EQ(log, "prpr" "prpr" "prpr");
}

// A failed call leaves its round out for every job, so that the rounds stay paired; a failure in
// the round that warms up counts for nothing.
TEST(RoundsTest, ARoundWithAFailedCallIsLeftOutForEveryJob)
{
    struct Case
    {
        const char* name;
        std::vector<int> failingCalls;  // of job b, one call a round, the uncounted round's first
        size_t rounds;
        int failedRounds;
    };
    const Case cases[] = {
        {"no failure", {}, 4, 0},
        {"a failure in the uncounted round", {0}, 4, 0},
        {"a failure in the second counted round", {2}, 3, 1},
        {"failures in the first and last rounds", {1, 4}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        const Rounds rounds = timeInRounds({loggingJob(log, 'a'), loggingJob(log, 'b', c.failingCalls)}, 4, 1);
        EXPECT_EQ(rounds.failedRounds, c.failedRounds);
        EXPECT_EQ(rounds.seconds.size(), 2u);
        for (const std::vector<double>& job : rounds.seconds)
            EXPECT_EQ(job.size(), c.rounds);
    }
}

TEST(RoundsTest, MedianIsTheMiddleValueOrTheMeanOfTheTwoMiddleOnes)
{
    struct Case
    {
        const char* name;
        std::vector<double> values;
        double median;
    };
    const Case cases[] = {
        {"none gives 0", {}, 0.0},
        {"one value", {3.0}, 3.0},
        {"an odd count, unsorted", {5.0, 1.0, 3.0}, 3.0},
        {"an even count, unsorted", {4.0, 1.0, 3.0, 2.0}, 2.5},
        {"an outlier does not move it", {1.0, 2.0, 1000.0}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(median(c.values), c.median);
    }
}

TEST(RoundsTest, RatiosAndTheFasterFloorAreTakenRoundByRound)
{
    const std::vector<double> measured = {2.0, 9.0, 4.0};
    const std::vector<double> plain = {1.0, 3.0, 8.0};
    const std::vector<double> wide = {4.0, 2.0, 1.0};
    EXPECT_EQ(ratiosByRound(measured, plain), (std::vector<double>{2.0, 3.0, 0.5}));
    EXPECT_EQ(fasterByRound(plain, wide), (std::vector<double>{1.0, 2.0, 1.0}));
    EXPECT_EQ(scaled(plain, 1e3), (std::vector<double>{1e3, 3e3, 8e3}));
    // The median of the rounds' ratios, not the ratio of the medians (4 / 3).
    EXPECT_EQ(median(ratiosByRound(measured, plain)), 2.0);
}

}  // namespace
