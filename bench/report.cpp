/*
 * Collects what each benchmark measured and prints it after the run. Report::add stores an empty
 * outcome and registers a benchmark that fills it and copies its figures into the library's
 * counters; print and allMeasured read the same outcomes later. Figures are built from times by
 * round, so the two series handed in must share a unit and a round order.
 */
#include "report.h"

#include "rounds.h"

#include <cstdio>

namespace {

Figure figure(const std::string& name, const std::string& what, const char* unit, const std::vector<double>& measured,
              const std::vector<double>& floor, double goal, bool explainsAGap)
{
    // The ratio is taken within each round before the median: measured 2, 4, 9 against floor 1, 4,
    // 3 gives medians 4 and 3, but ratios 2, 1, 3 and so 2.000x, not 1.333x.
    return {name, what, unit, median(measured), median(floor), median(ratiosByRound(measured, floor)), goal, explainsAGap};
}

// "1.30x", or "-" for no goal.
std::string goalText(double goal)
{
    if (goal <= 0.0)
        return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.2fx", goal);
    return text;
}

// Called once for each value of explainsAGap, so that the two kinds land in separate tables. A
// figure that explains a gap has no goal column.
void printFigures(const std::deque<Outcome>& outcomes, bool explainsAGap)
{
    for (const Outcome& outcome : outcomes)
        for (const Figure& f : outcome.figures)
            if (f.explainsAGap == explainsAGap) {
                std::printf("%-56s %9.1f %-2s %9.1f %-2s %7.3fx", f.what.c_str(), f.measured, f.unit, f.floor, f.unit,
                            f.ratio);
                if (!explainsAGap)
                    std::printf(" %6s%s", goalText(f.goal).c_str(), f.missesItsGoal() ? "  MISSED" : "");
                std::printf("\n");
            }
}

// The outcome's figures and floors as the benchmark's counters, each named by the figure's name
// and what it holds: "avx2_ratio", "avx2_goal", "avx2_us", "avx2_floor_us".
void setCounters(const Outcome& outcome, benchmark::UserCounters& counters)
{
    // Counters are keyed by name, so figures and floors of one outcome need names that differ: a
    // later one with the same key would overwrite the earlier.
    for (const Figure& f : outcome.figures) {
        counters[f.name + "_ratio"] = f.ratio;
        if (f.goal > 0.0)
            counters[f.name + "_goal"] = f.goal;
        counters[f.name + "_" + f.unit] = f.measured;
        counters[f.name + "_floor_" + f.unit] = f.floor;
    }
    for (const FloorValue& f : outcome.floors)
        counters[f.name + "_" + f.unit] = f.value;
}

}  // namespace

Figure heldFigure(const std::string& name, const std::string& what, const char* unit,
                  const std::vector<double>& measured, const std::vector<double>& floor, double goal)
{
    return figure(name, what, unit, measured, floor, goal, false);
}

Figure gapFigure(const std::string& name, const std::string& what, const char* unit,
                 const std::vector<double>& measured, const std::vector<double>& floor)
{
    return figure(name, what, unit, measured, floor, 0.0, true);
}

void Report::add(const std::string& name, std::function<void(Outcome&)> body)
{
    outcomes_.push_back(Outcome{});
    // The registered lambda keeps this reference, so the Report must outlive the benchmark run.
    Outcome& outcome = outcomes_.back();
    outcome.benchmark = name;
    // A single iteration, because body appends to the outcome: a second pass would add each figure
    // again.
    benchmark::RegisterBenchmark(name.c_str(), [&outcome, body](benchmark::State& state) {
        for (auto _ : state)
            body(outcome);
        // Set after a failure too, so that print can tell a failed benchmark from one the filter
        // left out.
        outcome.ran = true;
        if (!outcome.error.empty())
            state.SkipWithError(outcome.error.c_str());
        else if (outcome.figures.empty())
            state.SkipWithError("measured nothing");
        else
            setCounters(outcome, state.counters);
    })->Iterations(1)->Unit(benchmark::kMillisecond);
}

void Report::print() const
{
    std::printf("\n%-56s %12s %12s %8s %6s\n", "figure (medians of rounds)", "measured", "floor", "ratio", "goal");
    printFigures(outcomes_, false);

    std::printf("\n%-56s %12s %12s %8s\n", "what the gaps are made of", "measured", "floor", "ratio");
    printFigures(outcomes_, true);

    std::printf("\nfloors (medians of rounds)\n");
    for (const Outcome& outcome : outcomes_)
        for (const FloorValue& f : outcome.floors)
            std::printf("  %-54s %9.1f %-2s\n", f.what.c_str(), f.value, f.unit);

    std::printf("\n");
    int missed = 0;
    for (const Outcome& outcome : outcomes_) {
        // Counts over both kinds of figure, yet one that explains a gap has a goal of 0 and so
        // cannot miss.
        for (const Figure& f : outcome.figures)
            missed += f.missesItsGoal() ? 1 : 0;
        for (const std::string& note : outcome.notes)
            std::printf("%s: %s\n", outcome.benchmark.c_str(), note.c_str());
        if (!outcome.ran)
            std::printf("%s: not run (left out by --benchmark_filter)\n", outcome.benchmark.c_str());
        else if (!outcome.error.empty())
            std::printf("%s: FAILED: %s\n", outcome.benchmark.c_str(), outcome.error.c_str());
        else if (outcome.figures.empty())
            std::printf("%s: FAILED: measured nothing\n", outcome.benchmark.c_str());
    }
    if (missed > 0)
        std::printf("%d figure%s MISSED %s goal\n", missed, missed == 1 ? "" : "s", missed == 1 ? "its" : "their");
}

bool Report::allMeasured() const
{
    // Neither a benchmark that did not run nor a missed goal makes this false; only an error or an
    // empty list of figures does.
    for (const Outcome& outcome : outcomes_)
        if (outcome.ran && (!outcome.error.empty() || outcome.figures.empty()))
            return false;
    return true;
}
