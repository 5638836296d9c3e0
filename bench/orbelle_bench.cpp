// Measures the viewer's paint, start-up and table build against the floors they are held to:
//   1. one paint of Sample against the same GL calls sent from a precomputed vertex array;
//   2. process start to the first frame on screen, against a GL widget that only clears;
//   3. buildNormalTable against the same number of Add + Normalize calls on data in cache.
// Run it on an X display; it prints each figure and its ratio.
#include "launched_program.h"
#include "noise.h"
#include "sample.h"

#include <GL/glu.h>
#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// The exact GL calls of one paint, with the vertices already worked out.
void paintAnchor()
{
    fitViewportToWidget(*sample);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, static_cast<double>(0.01f), 100000.0);
    glMatrixMode(GL_MODELVIEW);
    glColor3f(0.05f, 0.15f, 0.45f);
    for (size_t i = 0; i < anchorVertices.size(); i += 2) {
        glBegin(GL_LINES);
        glVertex3fv(&anchorVertices[i].x);
        glVertex3fv(&anchorVertices[i + 1].x);
        glEnd();
    }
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

double millisecondsToFirstFrame(const std::string& program, const std::string& driver)
{
    const auto start = std::chrono::steady_clock::now();
    LaunchedProgram run(program, {}, {"LD_PRELOAD=" FIRST_FRAME_EXIT_PATH, "GALLIUM_DRIVER=" + driver});
    if (run.waitForExit(60000) != 0)
        return -1.0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
BENCHMARK(BM_BuildNormalTable)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddNormalizeInCache)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Repetitions of the benchmarks take turns, so that a drift in the machine's speed falls on both sides.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    BenchSample widget;
    sample = &widget;
    widget.show();
    QApplication::processEvents();
    anchorVertices = precomputeVertices();

    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    // llvmpipe compiles code for the first lines it draws, which the clearing window never
    // does; softpipe compiles nothing, so there the difference is the viewer's own start-up.
    std::map<std::string, std::pair<double, double>> startup;
    for (const std::string driver : {"llvmpipe", "softpipe"}) {
        std::vector<double> viewer;
        std::vector<double> empty;
        for (int i = 0; i < 15; ++i) {
            viewer.push_back(millisecondsToFirstFrame(ORBELLE_PATH, driver));
            empty.push_back(millisecondsToFirstFrame(EMPTY_GL_WINDOW_PATH, driver));
        }
        startup[driver] = {median(viewer), median(empty)};
    }

    std::map<std::string, double>& us = collector.medianUs;
    std::map<std::string, double>& perSlot = collector.medianNsPerSlot;
    std::printf("\n%-44s %12s %12s %8s %6s\n", "figure (medians)", "measured", "floor", "ratio", "goal");
    // A figure that --benchmark_filter left out is shown as "-".
    auto line = [](const char* what, double measured, double floor, const char* unit, const char* goal) {
        if (measured <= 0.0 || floor <= 0.0) {
            std::printf("%-44s %12s %12s %8s %6s\n", what, "-", "-", "-", goal);
            return;
        }
        std::printf("%-44s %9.1f %-2s %9.1f %-2s %7.3fx %6s\n", what, measured, unit, floor, unit, measured / floor, goal);
    };
    line("1. paint, its GL calls", us["BM_SamplePaint<false>"], us["BM_AnchorPaint<false>"], "us", "1.05x");
    line("1. paint and glFinish, the whole frame", us["BM_SamplePaint<true>"], us["BM_AnchorPaint<true>"], "us", "1.05x");
    line("2. start to first frame, llvmpipe", startup["llvmpipe"].first, startup["llvmpipe"].second, "ms", "1.05x");
    line("2. start to first frame, softpipe", startup["softpipe"].first, startup["softpipe"].second, "ms", "1.05x");
    line("3. table build, per stored slot", perSlot["BM_BuildNormalTable"], perSlot["BM_AddNormalizeInCache"], "ns", "-");
    return 0;
}
