#ifndef BENCH_ROUNDS_H
#define BENCH_ROUNDS_H

#include <functional>
#include <vector>

// One thing to time. run returns false when it failed (a launch that reached no frame);
// prepare, when set, runs before each timed call and is not timed.
struct TimedJob
{
    std::function<bool()> run;
    std::function<void()> prepare;
};

// Seconds per call of each job in each counted round: seconds[job][round]. A round in which any
// job failed is left out for all of them, so the rounds stay paired.
struct Rounds
{
    std::vector<std::vector<double>> seconds;
    int failedRounds = 0;
};

// Times callsPerRound calls of each job per round, the jobs in the opposite order each round, so
// that a drift in the machine's speed and any gain from going second fall on all of them alike.
// One round first warms caches and the driver, and is not counted.
Rounds timeInRounds(const std::vector<TimedJob>& jobs, int rounds, int callsPerRound);

// The middle value, or the mean of the two middle ones; 0 for none.
double median(std::vector<double> values);

// measured[r] / floor[r] for each round r; the two are as long as each other.
std::vector<double> ratiosByRound(const std::vector<double>& measured, const std::vector<double>& floor);

// The smaller of a[r] and b[r] for each round r: the faster of two floors, round by round.
std::vector<double> fasterByRound(const std::vector<double>& a, const std::vector<double>& b);

// Each value times factor: seconds per call into microseconds, or into nanoseconds per slot.
std::vector<double> scaled(std::vector<double> values, double factor);

#endif
