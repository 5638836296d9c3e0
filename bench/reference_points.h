#ifndef BENCH_REFERENCE_POINTS_H
#define BENCH_REFERENCE_POINTS_H

#include "noise.h"

#include <string>
#include <vector>

// The 4,092 points one paint of the built table sends, outer and inner of each line in slot order,
// from the tests' reference file: the floor paint sends them, and every path of lineEnds must give
// them. Empty when the file cannot be read.
std::vector<vec3> referencePaintPoints();

// Empty when points[0, count) has the bits of reference, else which point differs first.
std::string pointsMismatch(const vec3* points, int count, const std::vector<vec3>& reference);

#endif
