// Measures the viewer's paint, start-up and table build against the floors they are held to:
//   1. the paint's own work without GL (lineEnds over the table) against one read of the table;
//   2. one paint of Sample against the same GL calls sent from a precomputed vertex array, and
//      those calls after one read of the table, which any paint that reads it pays;
//   3. process start to the first frame on screen, against a GL widget that only clears, and
//      that widget drawing one line besides, which is what the driver does for the viewer's first lines;
//   4. buildNormalTable against the same number of Add + Normalize calls on data in cache.
// Run it on an X display; it prints each figure beside its floor, the ratio and the goal.
#include "launched_program.h"
#include "line_ends.h"
#include "noise.h"
#include "sample.h"
#include "viewer_gl_state.h"

#include <GL/glu.h>
#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// Opens the protected paint hook to the benchmark.
class BenchSample : public Sample
{
public:
    BenchSample() : Sample("") {}
    void paint() { paintGL(); }
};

BenchSample* sample = nullptr;
std::vector<vec3> anchorVertices;

// The paint's GL calls before its lines.
void setUpPaint()
{
    fitViewportToWidget(*sample);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setViewerLineState();
}

// One line per pair of points, as the paint sends them.
void sendLines(const vec3* points, size_t count)
{
    for (size_t i = 0; i < count; i += 2) {
        glBegin(GL_LINES);
        glVertex3fv(&points[i].x);
        glVertex3fv(&points[i + 1].x);
        glEnd();
    }
}

// The exact GL calls of one paint, with the vertices already worked out.
void paintAnchor()
{
    setUpPaint();
    sendLines(anchorVertices.data(), anchorVertices.size());
}

#if defined(__AVX2__)
typedef std::uint32_t Words __attribute__((vector_size(32)));
#else
typedef std::uint32_t Words __attribute__((vector_size(16)));
#endif

// Every word of the table ORed into one, in the widest vector words the build has, with four
// accumulators.
Words readTableWide()
{
    static_assert(sizeof normalTable % (4 * sizeof(Words)) == 0, "the table splits into groups of four words");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(normalTable);
    Words a = {}, b = {}, c = {}, d = {};
    // One load a word: GCC copies an array of four through the stack first.
    auto load = [bytes](size_t offset) {
        Words w;
        std::memcpy(&w, bytes + offset, sizeof w);
        return w;
    };
    for (size_t i = 0; i < sizeof normalTable; i += 4 * sizeof(Words)) {
        a |= load(i);
        b |= load(i + sizeof(Words));
        c |= load(i + 2 * sizeof(Words));
        d |= load(i + 3 * sizeof(Words));
    }
    return (a | b) | (c | d);
}

// Informational: the anchor's calls after one read of the table, timed as one; what any paint
// that reads the table pays, cache effects included, beside the GL calls.
void paintAnchorAfterRead()
{
    Words any = readTableWide();
    benchmark::DoNotOptimize(any);
    paintAnchor();
}

// Informational: the paint's work in two steps, lineEnds over the whole table into one buffer
// and then the GL calls from it, so that the scan and the calls do not take turns.
std::vector<vec3> wholeTablePoints(2 * normalTableSize);
void paintPointsFirst()
{
    const int count = lineEnds(normalTable, normalTableSize, wholeTablePoints.data());
    setUpPaint();
    sendLines(wholeTablePoints.data(), size_t(count));
}

// The vertices one paint sends, in order: outer and inner point of every filled slot.
std::vector<vec3> precomputeVertices()
{
    std::vector<vec3> vertices;
    for (const vec3& slot : normalTable) {
        const vec3 n = Normalize(slot);
        if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
            continue;
        vec3 outer(n.x * 100.0f, n.y * 100.0f, n.z * 100.0f);
        vec3 inner(static_cast<float>(outer.x * 0.8), static_cast<float>(outer.y * 0.8),
                   static_cast<float>(outer.z * 0.8));
        outer.z += 40.0f;
        inner.z += 40.0f;
        vertices.push_back(outer);
        vertices.push_back(inner);
    }
    return vertices;
}

std::uint32_t bitsOf(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The anchor repeats the paint's vertex formula, so it is held to the reference vertices that
// the tests use; an empty result means they agree.
std::string anchorMismatch(const std::vector<vec3>& vertices)
{
    std::ifstream in(PAINT_VERTICES_PATH);
    if (!in)
        return "cannot read " PAINT_VERTICES_PATH;
    size_t vertex = 0;
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream fields(text);
        int slot;
        std::uint32_t bits[6];
        fields >> slot >> std::hex;
        for (std::uint32_t& b : bits)
            fields >> b;
        if (!fields)
            return "unreadable line in " PAINT_VERTICES_PATH ": " + text;
        for (int end = 0; end < 2; ++end, ++vertex) {
            if (vertex >= vertices.size())
                return "the anchor has only " + std::to_string(vertices.size()) + " vertices";
            const vec3& v = vertices[vertex];
            if (bitsOf(v.x) != bits[3 * end] || bitsOf(v.y) != bits[3 * end + 1] || bitsOf(v.z) != bits[3 * end + 2])
                return "anchor vertex " + std::to_string(vertex) + " (slot " + std::to_string(slot) + ") differs from the reference";
        }
    }
    if (vertex != vertices.size())
        return "the anchor has " + std::to_string(vertices.size()) + " vertices, the reference " + std::to_string(vertex);
    return "";
}

// The paint's own work without GL: the same lineEnds call over the table, into a buffer.
void BM_LineEnds(benchmark::State& state)
{
    std::vector<vec3> points(2 * normalTableSize);
    int count = 0;
    for (auto _ : state) {
        count = lineEnds(normalTable, normalTableSize, points.data());
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    if (count != 4092)
        state.SkipWithError("lineEnds did not give the paint's 4,092 points");
}

// The same work through one path of lineEnds, for each path this CPU runs.
void BM_LineEndsPath(benchmark::State& state, LineEndsFunction function)
{
    std::vector<vec3> points(2 * normalTableSize);
    int count = 0;
    for (auto _ : state) {
        count = function(normalTable, normalTableSize, points.data());
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    if (count != 4092)
        state.SkipWithError("this path did not give the paint's 4,092 points");
}

// One plain read of the table, every 32-bit word ORed into one: its floor, in the form that
// each compiler turns into its fastest code. GCC at -O2 does not vectorise it, so
// BM_ReadTableWide reads it again in the widest vector words the build has, with four
// accumulators; the floor is the faster of the two.
void BM_ReadTable(benchmark::State& state)
{
    for (auto _ : state) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(normalTable);
        std::uint32_t any = 0;
        for (size_t i = 0; i < sizeof normalTable; i += sizeof any) {
            std::uint32_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            any |= word;
        }
        benchmark::DoNotOptimize(any);
    }
}

void BM_ReadTableWide(benchmark::State& state)
{
    for (auto _ : state) {
        Words any = readTableWide();
        benchmark::DoNotOptimize(any);
    }
}

// finish = false: the paint's calls alone, timed with the driver's queue drained beforehand, so
// that no earlier frame is still being rasterised; finish = true: the whole frame, glFinish too.
template <bool finish, void (*paint)()>
void paintBenchmark(benchmark::State& state)
{
    sample->makeCurrent();
    glFinish();
    for (auto _ : state) {
        paint();
        if (finish) {
            glFinish();
        } else {
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        }
    }
}

void paintSample()
{
    sample->paint();
}

template <bool finish>
void BM_SamplePaint(benchmark::State& state)
{
    paintBenchmark<finish, paintSample>(state);
}

template <bool finish>
void BM_AnchorPaint(benchmark::State& state)
{
    paintBenchmark<finish, paintAnchor>(state);
}

void BM_AnchorAfterRead(benchmark::State& state)
{
    paintBenchmark<false, paintAnchorAfterRead>(state);
}

void BM_PointsFirstPaint(benchmark::State& state)
{
    paintBenchmark<false, paintPointsFirst>(state);
}

void BM_BuildNormalTable(benchmark::State& state)
{
    for (auto _ : state) {
        buildNormalTable();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_slot"] =
        benchmark::Counter(2046.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AddNormalizeInCache(benchmark::State& state)
{
    std::vector<vec3> from;
    for (const vec3& slot : normalTable)
        if (slot.x != 0.0f || slot.y != 0.0f || slot.z != 0.0f)
            from.push_back(slot);
    std::vector<vec3> to(2040);
    for (auto _ : state) {
        for (size_t i = 0; i < to.size(); ++i)
            to[i] = Normalize(Add(from[i], from[i + 1]));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_slot"] =
        benchmark::Counter(2040.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Keeps the median real time of each benchmark (in microseconds, the unit they all report), by name.
class MedianCollector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> medianUs;
    std::map<std::string, double> medianNsPerSlot;

    explicit MedianCollector(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            medianUs[run.run_name.function_name] = run.GetAdjustedRealTime();
            const auto perSlot = run.counters.find("ns_per_slot");
            if (perSlot != run.counters.end())
                medianNsPerSlot[run.run_name.function_name] = perSlot->second.value * 1e9;
        }
    }
};

// Milliseconds from start to the end of the first frame, or -1 when the program failed.
double millisecondsToFirstFrame(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& driver)
{
    const auto start = std::chrono::steady_clock::now();
    LaunchedProgram run(program, arguments, {"LD_PRELOAD=" FIRST_FRAME_EXIT_PATH, "GALLIUM_DRIVER=" + driver});
    if (run.waitForExit(60000) != 0)
        return -1.0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median of the values, 0 for none.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Median milliseconds to the first frame of the viewer, of the clearing window, and of the
// clearing window that also draws one line.
struct StartUp
{
    double viewer = 0.0;
    double clearing = 0.0;
    double oneLine = 0.0;
};

std::map<std::string, StartUp> startUp;

// Launches per program. On a shared machine one launch's time spreads by a fifth either way,
// and it takes medians of about 150 to keep the ratios of two runs within 3 % of each other.
const int kLaunches = 151;

// Launches the three programs in rounds, each round in the opposite order to the one before, so
// that a drift in the machine's speed and any gain from going second fall on all of them alike;
// one round first warms the file cache and is not counted. A launch that fails did not reach a
// first frame: it is reported and left out.
StartUp startUpMedians(const std::string& driver)
{
    struct Program
    {
        const char* path;
        std::vector<std::string> arguments;
        std::vector<double> ms;
    };
    Program programs[] = {{ORBELLE_PATH, {}, {}}, {EMPTY_GL_WINDOW_PATH, {}, {}}, {EMPTY_GL_WINDOW_PATH, {"--one-line"}, {}}};
    const int count = int(sizeof programs / sizeof programs[0]);
    int failures = 0;
    for (int round = -1; round < kLaunches; ++round) {
        for (int k = 0; k < count; ++k) {
            Program& program = programs[round % 2 == 0 ? k : count - 1 - k];
            const double ms = millisecondsToFirstFrame(program.path, program.arguments, driver);
            if (round < 0)
                continue;
            if (ms < 0.0)
                ++failures;
            else
                program.ms.push_back(ms);
        }
    }
    if (failures > 0)
        std::fprintf(stderr, "orbelle_bench: %d of %d start-up launches with %s failed; their times are left out\n",
                     failures, count * kLaunches, driver.c_str());
    StartUp medians;
    medians.viewer = median(programs[0].ms);
    medians.clearing = median(programs[1].ms);
    medians.oneLine = median(programs[2].ms);
    return medians;
}

// A benchmark of its own, so that a --benchmark_filter that leaves it out skips the launches.
void BM_StartUp(benchmark::State& state, const std::string& driver)
{
    for (auto _ : state)
        startUp[driver] = startUpMedians(driver);
    const StartUp& medians = startUp[driver];
    state.counters["viewer_ms"] = medians.viewer;
    state.counters["clearing_ms"] = medians.clearing;
    state.counters["one_line_ms"] = medians.oneLine;
}

}  // namespace

// The paint runs get a fixed count: with the driver's finish left out of the timing, an automatic
// count would be sized to the calls alone and take many times as long.
#define PAINT_BENCHMARK(name, finish) \
    BENCHMARK_TEMPLATE(name, finish)->Iterations(300)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)
PAINT_BENCHMARK(BM_SamplePaint, false);
PAINT_BENCHMARK(BM_AnchorPaint, false);
PAINT_BENCHMARK(BM_SamplePaint, true);
PAINT_BENCHMARK(BM_AnchorPaint, true);
BENCHMARK(BM_AnchorAfterRead)->Iterations(300)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointsFirstPaint)->Iterations(300)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineEnds)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTable)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTableWide)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildNormalTable)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddNormalizeInCache)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<char*> arguments(argv, argv + argc);
    // Repetitions of the benchmarks take turns, so that a drift in the machine's speed falls on both sides.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    // llvmpipe compiles code for the first lines it draws, which the clearing window never
    // does; softpipe compiles nothing, so there the difference is the viewer's own start-up.
    for (const char* driver : {"llvmpipe", "softpipe"})
        benchmark::RegisterBenchmark((std::string("BM_StartUp/") + driver).c_str(), BM_StartUp, std::string(driver))
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);

    for (const LineEndsPath& path : lineEndsPaths())
        if (path.supported)
            benchmark::RegisterBenchmark((std::string("BM_LineEnds/") + path.name).c_str(), BM_LineEndsPath, path.function)
                ->Repetitions(15)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);

    BenchSample widget;
    sample = &widget;
    widget.show();
    QApplication::processEvents();
    anchorVertices = precomputeVertices();
    const std::string mismatch = anchorMismatch(anchorVertices);
    if (!mismatch.empty()) {
        std::fprintf(stderr, "orbelle_bench: the anchor no longer sends the paint's vertices: %s\n", mismatch.c_str());
        return 1;
    }

    // Colour codes only for a terminal, as the library's own reporter does by default.
    MedianCollector collector(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                    : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::map<std::string, double>& us = collector.medianUs;
    std::map<std::string, double>& perSlot = collector.medianNsPerSlot;
    // A figure that --benchmark_filter left out is shown as "-".
    auto line = [](const char* what, double measured, double floor, const char* unit, const char* goal) {
        if (measured <= 0.0 || floor <= 0.0) {
            std::printf("%-46s %12s %12s %8s %6s\n", what, "-", "-", "-", goal);
            return;
        }
        std::printf("%-46s %9.1f %-2s %9.1f %-2s %7.3fx %6s\n", what, measured, unit, floor, unit, measured / floor, goal);
    };
    auto floorLine = [](const char* what, double measured, const char* unit) {
        if (measured <= 0.0)
            std::printf("  %-44s %12s\n", what, "-");
        else
            std::printf("  %-44s %9.1f %-2s\n", what, measured, unit);
    };
    const double plainRead = us["BM_ReadTable"];
    const double wideRead = us["BM_ReadTableWide"];
    const double read = plainRead > 0.0 && wideRead > 0.0 ? std::min(plainRead, wideRead) : 0.0;

    const StartUp& llvmpipe = startUp["llvmpipe"];
    const StartUp& softpipe = startUp["softpipe"];

    std::printf("\n%-46s %12s %12s %8s %6s\n", "figure (medians)", "measured", "floor", "ratio", "goal");
    line("1. paint's own work, no GL (lineEnds)", us["BM_LineEnds"], read, "us", "2x");
    for (const LineEndsPath& path : lineEndsPaths()) {
        const std::string what = std::string("1. lineEnds, ") + path.name + " path" +
                                 (&path == &chosenLineEndsPath() ? " (chosen)" : "");
        // The eight-lane kernel is held to less than the four-lane one, which SSE2 CPUs run.
        const std::string name = path.name;
        const char* goal = name == "avx2" ? "1.5x" : name == "sse2" ? "2x" : "-";
        if (path.supported)
            line(what.c_str(), us["BM_LineEnds/" + name], read, "us", goal);
    }
    line("2. paint, its GL calls", us["BM_SamplePaint<false>"], us["BM_AnchorPaint<false>"], "us", "1.10x");
    line("2. paint and glFinish, the whole frame", us["BM_SamplePaint<true>"], us["BM_AnchorPaint<true>"], "us", "1.03x");
    line("3. start to first frame, llvmpipe", llvmpipe.viewer, llvmpipe.clearing, "ms", "1.05x");
    line("3. start to first frame, softpipe", softpipe.viewer, softpipe.clearing, "ms", "1.05x");
    line("4. table build, per stored slot", perSlot["BM_BuildNormalTable"], perSlot["BM_AddNormalizeInCache"], "ns", "-");

    // What the gaps above are made of: each against a second baseline, with no goal of its own.
    std::printf("\n%-46s %12s %12s %8s\n", "informational (medians)", "measured", "against", "ratio");
    line("2. paint's calls / anchor after a table read", us["BM_SamplePaint<false>"], us["BM_AnchorAfterRead"], "us", "");
    line("2. points of the whole table first / anchor", us["BM_PointsFirstPaint"], us["BM_AnchorPaint<false>"], "us", "");
    line("3. llvmpipe: viewer / one-line window", llvmpipe.viewer, llvmpipe.oneLine, "ms", "");
    line("3. llvmpipe: one-line / clearing window", llvmpipe.oneLine, llvmpipe.clearing, "ms", "");
    line("3. softpipe: viewer / one-line window", softpipe.viewer, softpipe.oneLine, "ms", "");

    std::printf("\nlineEnds runs the %s path on this CPU\n", chosenLineEndsPath().name);

    std::printf("\nfloors and baselines (medians)\n");
    floorLine("1. one read of the table, a plain loop", plainRead, "us");
    floorLine("1. one read of the table, wide words", wideRead, "us");
    floorLine("2. anchor: the same calls from ready vertices", us["BM_AnchorPaint<false>"], "us");
    floorLine("2. anchor and glFinish", us["BM_AnchorPaint<true>"], "us");
    floorLine("2. anchor after one read of the table", us["BM_AnchorAfterRead"], "us");
    floorLine("2. points of the whole table, then the calls", us["BM_PointsFirstPaint"], "us");
    floorLine("3. clearing window, llvmpipe", llvmpipe.clearing, "ms");
    floorLine("3. clearing window, softpipe", softpipe.clearing, "ms");
    floorLine("3. window that also draws one line, llvmpipe", llvmpipe.oneLine, "ms");
    floorLine("3. window that also draws one line, softpipe", softpipe.oneLine, "ms");
    floorLine("4. Add + Normalize in cache, per slot", perSlot["BM_AddNormalizeInCache"], "ns");
    return 0;
}
