/*
 * Times jobs in alternating order and reduces the results round by round. timeInRounds gives each
 * job a series with one entry per counted round, and the helpers combine such series index by
 * index, which relies on a failed round being dropped for all jobs.
 */
#include "rounds.h"

#include <algorithm>
#include <chrono>

namespace {

// Seconds per call of callsPerRound calls of job, or a negative value when one of them failed.
double secondsPerCall(const TimedJob& job, int callsPerRound)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration total{};
    for (int call = 0; call < callsPerRound; ++call) {
        if (job.prepare)
            job.prepare();
        const Clock::time_point start = Clock::now();
        const bool ok = job.run();
        total += Clock::now() - start;
        // Gives up on the job's remaining calls; a steady clock never yields a negative time, so
        // -1 can only mean failure.
        if (!ok)
            return -1.0;
    }
    return std::chrono::duration<double>(total).count() / callsPerRound;
}

}  // namespace

Rounds timeInRounds(const std::vector<TimedJob>& jobs, int rounds, int callsPerRound)
{
    Rounds result;
    result.seconds.resize(jobs.size());
    const size_t count = jobs.size();
    std::vector<double> round(count);
    for (int r = -1; r < rounds; ++r) {
        bool failed = false;
        for (size_t k = 0; k < count; ++k) {
            // With three jobs, round 0 runs 0, 1, 2 and round 1 runs 2, 1, 0. The warm-up, round
            // -1, also runs backwards, since -1 % 2 is -1.
            const size_t job = r % 2 == 0 ? k : count - 1 - k;
            round[job] = secondsPerCall(jobs[job], callsPerRound);
            failed = failed || round[job] < 0.0;
        }
        // Comes before the failure check, so a failed warm-up is not counted in failedRounds.
        if (r < 0)
            continue;
        if (failed) {
            ++result.failedRounds;
            continue;
        }
        for (size_t job = 0; job < count; ++job)
            result.seconds[job].push_back(round[job]);
    }
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    // For 1, 2, 4, 9 half is 2, so the result is (2 + 4) / 2 = 3.
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

std::vector<double> ratiosByRound(const std::vector<double>& measured, const std::vector<double>& floor)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < measured.size() && r < floor.size(); ++r)
        ratios.push_back(measured[r] / floor[r]);
    return ratios;
}

std::vector<double> fasterByRound(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> faster;
    for (size_t r = 0; r < a.size() && r < b.size(); ++r)
        faster.push_back(std::min(a[r], b[r]));
    return faster;
}

std::vector<double> scaled(std::vector<double> values, double factor)
{
    for (double& v : values)
        v *= factor;
    return values;
}
