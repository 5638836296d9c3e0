#ifndef BENCH_BENCHMARKS_H
#define BENCH_BENCHMARKS_H

#include "paint_scene.h"
#include "report.h"

// The benchmark's three jobs, each registering its rows with the report.

// The paint's own work without GL, on every path of lineEnds this CPU runs, against one read of the
// table; and the table's build against the Add + Normalize calls it makes, on data in cache.
void addScanRows(Report& report);

// One paint of the viewer's widget in a real context, against the same GL calls sent from ready
// vertices in the same context.
void addPaintRows(Report& report, PaintScene& scene);

// Process start to the first frame on screen, against a GL window that only clears.
void addStartUpRows(Report& report);

#endif
