// The rows that need no GL and no display.
#include "benchmarks.h"
#include "line_ends.h"
#include "noise.h"
#include "reference_points.h"
#include "rounds.h"
#include "table_read.h"

#include <string>
#include <vector>

namespace {

// Short rounds, so that the rows and their floors take turns often; about 20 us a call.
const int kRounds = 3001;
const int kCallsPerRound = 2;

// The ratio to the fastest read that each path should stay within, 0 for none, by the slots it
// works out at once: the chosen kernel is the one that every paint runs, and a wider kernel does
// the same arithmetic in fewer instructions, so both are held closer. The one-slot formula is the
// reference the kernels match, held to nothing.
struct PathGoal
{
    int lanes;
    double goal;
    double goalWhenChosen;
};

const PathGoal kPathGoals[] = {
    {1, 0.0, 0.0},   // one_slot
    {4, 1.5, 1.3},   // sse2
    {8, 1.3, 1.3},   // avx2
    {16, 1.3, 1.3},  // avx512
};

double goalOf(const LineEndsPath& path, bool chosen)
{
    for (const PathGoal& entry : kPathGoals)
        if (entry.lanes == path.lanes)
            return chosen ? entry.goalWhenChosen : entry.goal;
    return 0.0;
}

// Whether path may be held to read: the read needs no wider words than the path's lanes.
bool mayBeHeldTo(const LineEndsPath& path, const TableRead& read)
{
    return path.lanes >= read.fewestLanes;
}

// The paths this CPU runs, each checked against the reference points of a paint: a path that gives
// other points than the paint must is not worth timing. None, with the outcome's error set, when
// one gives other points or the reference cannot be read.
std::vector<const LineEndsPath*> pathsGivingTheReference(Outcome& outcome)
{
    initNormalTable();
    buildNormalTable();
    const std::vector<vec3> reference = referencePaintPoints();
    if (reference.empty()) {
        outcome.error = "cannot read the reference points of a paint";
        return {};
    }
    std::vector<vec3> points(2 * normalTableSize);
    std::vector<const LineEndsPath*> paths;
    for (const LineEndsPath& path : lineEndsPaths()) {
        if (!path.supported) {
            outcome.notes.push_back(std::string("path ") + path.name + ": this CPU cannot run it");
            continue;
        }
        const int count = path.function(normalTable, normalTableSize, points.data());
        const std::string mismatch = pointsMismatch(points.data(), count, reference);
        if (!mismatch.empty()) {
            outcome.error = std::string("path ") + path.name + " gives other points than the reference: " + mismatch;
            return {};
        }
        paths.push_back(&path);
    }
    return paths;
}

// Each path's times and each read's, in microseconds by round, timed taking turns.
struct ScanTimes
{
    std::vector<std::vector<double>> paths;
    std::vector<std::vector<double>> reads;
};

ScanTimes timePathsAndReads(const std::vector<const LineEndsPath*>& paths)
{
    std::vector<vec3> points(2 * normalTableSize);
    std::vector<TimedJob> jobs;
    for (const LineEndsPath* path : paths)
        jobs.push_back({[path, &points] {
                            int count = path->function(normalTable, normalTableSize, points.data());
                            benchmark::DoNotOptimize(count);
                            benchmark::ClobberMemory();
                            return true;
                        },
                        {}});
    for (const TableRead& read : tableReads())
        jobs.push_back({[&read] {
                            std::uint32_t any = read.read();
                            benchmark::DoNotOptimize(any);
                            return true;
                        },
                        {}});
    const Rounds rounds = timeInRounds(jobs, kRounds, kCallsPerRound);
    ScanTimes times;
    for (size_t i = 0; i < paths.size(); ++i)
        times.paths.push_back(scaled(rounds.seconds[i], 1e6));
    for (size_t r = 0; r < tableReads().size(); ++r)
        times.reads.push_back(scaled(rounds.seconds[paths.size() + r], 1e6));
    return times;
}

// The floor a path is held to: the fastest, round by round, of the reads that use no wider words
// than it may itself, and how the report names it (" / any read", " / read without AVX2 words").
struct PathFloor
{
    std::vector<double> times;
    std::string against;
};

PathFloor floorOf(const LineEndsPath& path, const std::vector<std::vector<double>>& readTimes)
{
    PathFloor floor;
    for (size_t r = 0; r < tableReads().size(); ++r) {
        const TableRead& read = tableReads()[r];
        if (!mayBeHeldTo(path, read)) {
            floor.against += std::string(floor.against.empty() ? " / read without " : ", ") + read.name;
            continue;
        }
        floor.times = floor.times.empty() ? readTimes[r] : fasterByRound(floor.times, readTimes[r]);
    }
    if (floor.against.empty())
        floor.against = " / any read";
    return floor;
}

Figure pathFigure(const LineEndsPath& path, bool chosen, const std::vector<double>& times, const PathFloor& floor)
{
    return heldFigure(path.name,
                      std::string("1. lineEnds ") + path.name + (chosen ? " (chosen)" : "") + floor.against, "us",
                      times, floor.times, goalOf(path, chosen));
}

void lineEndsRows(Outcome& outcome)
{
    const std::vector<const LineEndsPath*> paths = pathsGivingTheReference(outcome);
    if (!outcome.error.empty())
        return;
    const ScanTimes times = timePathsAndReads(paths);
    for (size_t r = 0; r < tableReads().size(); ++r)
        outcome.floors.push_back({std::string("read_") + tableReads()[r].key,
                                  std::string("1. one read of the table, ") + tableReads()[r].name, "us",
                                  median(times.reads[r])});
    const LineEndsPath* chosen = &chosenLineEndsPath();
    for (size_t i = 0; i < paths.size(); ++i)
        outcome.figures.push_back(
            pathFigure(*paths[i], paths[i] == chosen, times.paths[i], floorOf(*paths[i], times.reads)));
    outcome.notes.push_back(std::string("lineEnds runs the path ") + chosen->name + " on this CPU");
}

void tableBuildRows(Outcome& outcome)
{
    initNormalTable();
    buildNormalTable();
    std::vector<vec3> from;
    for (const vec3& slot : normalTable)
        if (slot.x != 0.0f || slot.y != 0.0f || slot.z != 0.0f)
            from.push_back(slot);
    const size_t stored = from.size();
    std::vector<vec3> to(stored - 1);
    const std::vector<TimedJob> jobs = {
        {[] {
             buildNormalTable();
             benchmark::ClobberMemory();
             return true;
         },
         {}},
        {[&from, &to] {
             for (size_t i = 0; i < to.size(); ++i)
                 to[i] = Normalize(Add(from[i], from[i + 1]));
             vec3* written = to.data();
             benchmark::DoNotOptimize(written);
             benchmark::ClobberMemory();
             return true;
         },
         {}},
    };
    const Rounds rounds = timeInRounds(jobs, kRounds, kCallsPerRound);
    const std::vector<double> build = scaled(rounds.seconds[0], 1e9 / double(stored));
    const std::vector<double> inCache = scaled(rounds.seconds[1], 1e9 / double(to.size()));
    outcome.figures.push_back(heldFigure("table_build", "1. table build, per stored slot", "ns", build, inCache, 0.0));
    outcome.floors.push_back({"add_normalize", "1. Add + Normalize in cache, per slot", "ns", median(inCache)});
}

}  // namespace

void addScanRows(Report& report)
{
    report.add("BM_LineEnds", lineEndsRows);
    report.add("BM_TableBuild", tableBuildRows);
}
