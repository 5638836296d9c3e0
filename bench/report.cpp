#include "report.h"

#include "rounds.h"

#include <cstdio>

namespace {

Figure figure(const std::string& what, const char* unit, const std::vector<double>& measured,
              const std::vector<double>& floor, const std::string& goal, bool explainsAGap)
{
    return {what, unit, median(measured), median(floor), median(ratiosByRound(measured, floor)), goal, explainsAGap};
}

void printFigures(const std::deque<Outcome>& outcomes, bool explainsAGap)
{
    for (const Outcome& outcome : outcomes)
        for (const Figure& f : outcome.figures)
            if (f.explainsAGap == explainsAGap)
                std::printf("%-56s %9.1f %-2s %9.1f %-2s %7.3fx %6s\n", f.what.c_str(), f.measured, f.unit, f.floor,
                            f.unit, f.ratio, f.goal.c_str());
}

}  // namespace

Figure heldFigure(const std::string& what, const char* unit, const std::vector<double>& measured,
                  const std::vector<double>& floor, const std::string& goal)
{
    return figure(what, unit, measured, floor, goal, false);
}

Figure gapFigure(const std::string& what, const char* unit, const std::vector<double>& measured,
                 const std::vector<double>& floor)
{
    return figure(what, unit, measured, floor, "", true);
}

void Report::add(const std::string& name, std::function<void(Outcome&)> body)
{
    outcomes_.push_back(Outcome{});
    Outcome& outcome = outcomes_.back();
    outcome.benchmark = name;
    benchmark::RegisterBenchmark(name.c_str(), [&outcome, body](benchmark::State& state) {
        for (auto _ : state)
            body(outcome);
        outcome.ran = true;
        if (!outcome.error.empty())
            state.SkipWithError(outcome.error.c_str());
        else if (outcome.figures.empty())
            state.SkipWithError("measured nothing");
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
    for (const Outcome& outcome : outcomes_) {
        for (const std::string& note : outcome.notes)
            std::printf("%s: %s\n", outcome.benchmark.c_str(), note.c_str());
        if (!outcome.ran)
            std::printf("%s: not run (left out by --benchmark_filter)\n", outcome.benchmark.c_str());
        else if (!outcome.error.empty())
            std::printf("%s: FAILED: %s\n", outcome.benchmark.c_str(), outcome.error.c_str());
        else if (outcome.figures.empty())
            std::printf("%s: FAILED: measured nothing\n", outcome.benchmark.c_str());
    }
}

bool Report::allMeasured() const
{
    for (const Outcome& outcome : outcomes_)
        if (outcome.ran && (!outcome.error.empty() || outcome.figures.empty()))
            return false;
    return true;
}
