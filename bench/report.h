#ifndef BENCH_REPORT_H
#define BENCH_REPORT_H

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// One line of the report: the median of a figure beside the median of its floor, and the median
// of the rounds' own ratios, which holds better on a shared machine than a ratio of medians.
struct Figure
{
    // A short name for the counters of --benchmark_out: letters, digits and underscores.
    std::string name;
    std::string what;
    const char* unit;
    double measured;
    double floor;
    double ratio;
    // The ratio the figure should stay within, or 0 for none.
    double goal;
    // Set against a second floor only to show what a gap is made of.
    bool explainsAGap;

    // Whether it has a goal and its ratio is above it.
    bool missesItsGoal() const { return goal > 0.0 && ratio > goal; }
};

// The median of measured, of floor, and of measured[r] / floor[r], from times by round in the
// figure's unit; a goal of 0 is none.
Figure heldFigure(const std::string& name, const std::string& what, const char* unit,
                  const std::vector<double>& measured, const std::vector<double>& floor, double goal);
Figure gapFigure(const std::string& name, const std::string& what, const char* unit,
                 const std::vector<double>& measured, const std::vector<double>& floor);

// One floor on its own, for the list at the end of the report.
struct FloorValue
{
    std::string name;
    std::string what;
    const char* unit;
    double value;
};

// What one benchmark found. The benchmark fills it in itself, so the report cannot lose a figure to
// a benchmark's name.
struct Outcome
{
    std::string benchmark;
    bool ran = false;
    std::string error;
    std::vector<std::string> notes;
    std::vector<Figure> figures;
    std::vector<FloorValue> floors;
};

// The benchmarks of one run, in the order they were registered, and the report of what they found.
class Report
{
public:
    // Registers a benchmark under name that runs body once, which fills in the benchmark's outcome;
    // its figures and floors become the benchmark's counters, which --benchmark_out writes.
    void add(const std::string& name, std::function<void(Outcome&)> body);

    // Every figure beside its floor and its goal, marked where it misses the goal; then the figures
    // that explain a gap, then the floors alone. A benchmark that failed or did not run is named,
    // not left out.
    void print() const;

    // Whether every benchmark that ran measured what it should.
    bool allMeasured() const;

private:
    // A deque keeps each outcome where its benchmark writes it as more are added.
    std::deque<Outcome> outcomes_;
};

#endif
