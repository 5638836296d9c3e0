// orbelle_bench: the viewer's paint, start-up and table build, each against the floor it is held
// to, with the ratio the median of rounds in which the two take turns. The rows that paint or
// launch need an X display; scripts/bench gives them one. docs/benchmark.md explains every row.
#include "benchmarks.h"
#include "paint_scene.h"
#include "report.h"
#include "times_only_console.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

int main(int argc, char** argv)
{
    Report report;
    PaintScene scene(argc, argv);
    addScanRows(report);
    addPaintRows(report, scene);
    addStartUpRows(report);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // Colour codes only for a terminal, as the library's own reporter does by default.
    TimesOnlyConsole console(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&console);
    report.print();
    benchmark::Shutdown();
    return report.allMeasured() ? 0 : 1;
}
