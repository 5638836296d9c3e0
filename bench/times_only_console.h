#ifndef BENCH_TIMES_ONLY_CONSOLE_H
#define BENCH_TIMES_ONLY_CONSOLE_H

#include <benchmark/benchmark.h>

// The library's console reporter without the counters: the report after the run prints the same
// figures with their floors and goals, and --benchmark_out's file still holds every counter.
class TimesOnlyConsole : public benchmark::ConsoleReporter
{
public:
    using benchmark::ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override;
};

#endif
