// The rows that paint in a real GL context: the viewer's paint against the floor paint, which
// makes the same GL calls from the reference's ready vertices, in the same context and process.
#include "benchmarks.h"
#include "line_ends.h"
#include "noise.h"
#include "reference_points.h"
#include "rounds.h"
#include "sample.h"
#include "table_read.h"
#include "viewer_gl_state.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// One call a round: the paint and its floors take turns call by call, so that a change in the
// machine's load between them is as small as it can be. From about 0.15 ms a call for the calls
// alone to about 0.6 ms for a whole frame.
const int kRounds = 2001;
const int kCallsPerRound = 1;

// The four paints the rows compare, each a whole paint's GL calls.
struct Paints
{
    std::function<void()> sample;
    std::function<void()> floor;
    std::function<void()> floorAfterRead;
    std::function<void()> pointsFirst;
};

// The floor paint sends what the paint sends, with the points already worked out; after one read
// of the table, it pays what any paint that reads the table pays, cache effects included.
// pointsFirst works out the points of the whole table before its first glBegin, so that the scan
// and the calls do not take turns.
Paints paintsOf(PaintScene& scene, const std::vector<vec3>& reference, std::vector<vec3>& wholeTable)
{
    Paints paints;
    paints.sample = [&scene] { scene.paintSample(); };
    paints.floor = [&scene, &reference] {
        clearViewerFrame(scene.sample());
        setViewerLineState();
        drawLines(reference.data(), int(reference.size()));
    };
    paints.floorAfterRead = [floor = paints.floor] {
        std::uint32_t any = readTableWide();
        benchmark::DoNotOptimize(any);
        floor();
    };
    paints.pointsFirst = [&scene, &wholeTable] {
        const int count = lineEnds(normalTable, normalTableSize, wholeTable.data());
        clearViewerFrame(scene.sample());
        setViewerLineState();
        drawLines(wholeTable.data(), count);
    };
    return paints;
}

// The paint's calls alone: the driver's queue is drained before each, untimed, so that no earlier
// frame is still being rasterised.
TimedJob timingCallsAlone(const std::function<void()>& paint)
{
    return {[paint] {
                paint();
                return true;
            },
            [] { glFinish(); }};
}

// The whole frame: the calls and glFinish.
TimedJob timingWholeFrame(const std::function<void()>& paint)
{
    return {[paint] {
                paint();
                glFinish();
                return true;
            },
            {}};
}

// The scene made current and the reference points read, or the outcome's error set.
bool makeCurrentAndReadReference(PaintScene& scene, std::vector<vec3>& reference, Outcome& outcome)
{
    outcome.error = scene.makeCurrent();
    if (!outcome.error.empty())
        return false;
    reference = referencePaintPoints();
    if (reference.empty())
        outcome.error = "cannot read the reference points of a paint";
    return outcome.error.empty();
}

// A figure's or a floor's name in the counters, and what the report calls it.
struct RowName
{
    const char* name;
    const char* what;
};

// One benchmark of paints: how each paint is timed, and the rows it makes of them; pointsFirst
// also times the paint that works out the points of the whole table first, a gap of the calls.
struct PaintRows
{
    TimedJob (*timedAs)(const std::function<void()>& paint);
    RowName paint;
    double goal;
    RowName paintAfterRead;
    RowName floor;
    RowName floorAfterRead;
    bool pointsFirst;
};

const PaintRows kCallsRows = {
    timingCallsAlone,
    {"calls", "2. paint, its GL calls"},
    1.10,
    {"calls_after_read", "2. paint's calls / floor paint after one read"},
    {"floor", "2. floor paint: the same calls from ready vertices"},
    {"floor_after_read", "2. floor paint after one read of the table"},
    true,
};

const PaintRows kFrameRows = {
    timingWholeFrame,
    {"frame", "2. paint and glFinish, the whole frame"},
    1.03,
    {"frame_after_read", "2. whole frame / floor paint after one read"},
    {"floor", "2. floor paint and glFinish"},
    {"floor_after_read", "2. floor paint after one read, and glFinish"},
    false,
};

void paintRows(PaintScene& scene, const PaintRows& rows, Outcome& outcome)
{
    std::vector<vec3> reference, wholeTable(2 * normalTableSize);
    if (!makeCurrentAndReadReference(scene, reference, outcome))
        return;
    const Paints paints = paintsOf(scene, reference, wholeTable);
    std::vector<TimedJob> jobs = {rows.timedAs(paints.sample), rows.timedAs(paints.floor),
                                  rows.timedAs(paints.floorAfterRead)};
    if (rows.pointsFirst)
        jobs.push_back(rows.timedAs(paints.pointsFirst));
    glFinish();
    const Rounds rounds = timeInRounds(jobs, kRounds, kCallsPerRound);
    const std::vector<double> sample = scaled(rounds.seconds[0], 1e6);
    const std::vector<double> floor = scaled(rounds.seconds[1], 1e6);
    const std::vector<double> floorAfterRead = scaled(rounds.seconds[2], 1e6);
    outcome.figures.push_back(heldFigure(rows.paint.name, rows.paint.what, "us", sample, floor, rows.goal));
    outcome.figures.push_back(
        gapFigure(rows.paintAfterRead.name, rows.paintAfterRead.what, "us", sample, floorAfterRead));
    if (rows.pointsFirst)
        outcome.figures.push_back(gapFigure("points_first", "2. points of the whole table first / floor paint", "us",
                                            scaled(rounds.seconds[3], 1e6), floor));
    outcome.floors.push_back({rows.floor.name, rows.floor.what, "us", median(floor)});
    outcome.floors.push_back({rows.floorAfterRead.name, rows.floorAfterRead.what, "us", median(floorAfterRead)});
}

}  // namespace

void addPaintRows(Report& report, PaintScene& scene)
{
    report.add("BM_PaintCalls", [&scene](Outcome& outcome) { paintRows(scene, kCallsRows, outcome); });
    report.add("BM_WholeFrame", [&scene](Outcome& outcome) { paintRows(scene, kFrameRows, outcome); });
}
