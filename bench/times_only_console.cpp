/*
 * Prints runs through the library's reporter from a copy with its counters emptied.
 */
#include "times_only_console.h"

void TimesOnlyConsole::ReportRuns(const std::vector<Run>& runs)
{
    std::vector<Run> withoutCounters = runs;
    for (Run& run : withoutCounters)
        run.counters.clear();
    benchmark::ConsoleReporter::ReportRuns(withoutCounters);
}
