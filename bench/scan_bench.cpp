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

// The ratio to the fastest read that each path should stay within, 0 for none: the chosen kernel
// is the one that every paint runs, and a wider kernel does the same arithmetic in fewer
// instructions, so both are held closer. The one-slot formula is the reference the kernels match,
// held to nothing.
double goalOf(const LineEndsPath& path, const LineEndsPath& chosen)
{
    const std::string name = path.name;
    if (name == "one_slot")
        return 0.0;
    if (&path == &chosen || name == "avx2" || name == "avx512")
        return 1.3;
    if (name == "sse2")
        return 1.5;
    return 0.0;
}

// Whether path may be held to read: the read needs no wider instructions than the path may use.
bool mayBeHeldTo(const LineEndsPath& path, const TableRead& read)
{
    if (*read.narrowestPath == '\0')
        return true;
    const std::vector<LineEndsPath>& all = lineEndsPaths();
    size_t pathAt = 0, readAt = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        if (std::string(all[i].name) == path.name)
            pathAt = i;
        if (std::string(all[i].name) == read.narrowestPath)
            readAt = i;
    }
    return readAt <= pathAt;
}

void lineEndsRows(Outcome& outcome)
{
    initNormalTable();
    buildNormalTable();
    const std::vector<vec3> reference = referencePaintPoints();
    if (reference.empty()) {
        outcome.error = "cannot read the reference points of a paint";
        return;
    }

    // A path that gives other points than the paint must is not worth timing.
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
            return;
        }
        paths.push_back(&path);
    }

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

    // Each kernel against the fastest read that uses no wider instructions than it may itself.
    for (size_t r = 0; r < tableReads().size(); ++r)
        outcome.floors.push_back({std::string("read_") + tableReads()[r].key,
                                  std::string("1. one read of the table, ") + tableReads()[r].name, "us",
                                  median(scaled(rounds.seconds[paths.size() + r], 1e6))});
    const LineEndsPath* chosen = &chosenLineEndsPath();
    for (size_t i = 0; i < paths.size(); ++i) {
        std::vector<double> fastestRead;
        std::string without;
        for (size_t r = 0; r < tableReads().size(); ++r) {
            const TableRead& read = tableReads()[r];
            if (!mayBeHeldTo(*paths[i], read)) {
                without += std::string(without.empty() ? " / read without " : ", ") + read.name;
                continue;
            }
            const std::vector<double> seconds = scaled(rounds.seconds[paths.size() + r], 1e6);
            fastestRead = fastestRead.empty() ? seconds : fasterByRound(fastestRead, seconds);
        }
        outcome.figures.push_back(heldFigure(paths[i]->name,
                                             std::string("1. lineEnds ") + paths[i]->name +
                                                 (paths[i] == chosen ? " (chosen)" : "") +
                                                 (without.empty() ? " / any read" : without),
                                             "us", scaled(rounds.seconds[i], 1e6), fastestRead,
                                             goalOf(*paths[i], *chosen)));
    }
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
