#ifndef ORBELLE_LINE_ENDS_H
#define ORBELLE_LINE_ENDS_H

#include "noise.h"

#include <vector>

// The line of a normal n: outer = lineOuterScale * n; inner = float(double(outer) * lineInnerScale),
// formed before the offset; then lineOffsetZ added to z of both.
constexpr float lineOuterScale = 100.0f;
constexpr double lineInnerScale = 0.8;
constexpr float lineOffsetZ = 40.0f;

// The two points of the line the viewer draws for each slot of slots[0, count), in slot order:
// n = Normalize(slot); no line when n compares equal to zero (a zero or -0 slot, or one so large
// that its length overflows); otherwise outer and inner as above. Writes outer, inner, outer, ...
// to points, which has room for 2 * count, and returns how many points it wrote. NaN components
// give a line of NaNs.
int lineEnds(const vec3* slots, int count, vec3* points);

// One way of working out lineEnds: every path gives the same points to the last bit.
using LineEndsFunction = int (*)(const vec3* slots, int count, vec3* points);
struct LineEndsPath
{
    const char* name;
    LineEndsFunction function;
    // How many slots it works out at once: 1 for the one-slot formula, else its kernel's lanes.
    int lanes;
    bool supported;
};

// Every path this build has, the one-slot reference first; supported tells whether this CPU runs it.
const std::vector<LineEndsPath>& lineEndsPaths();

// The path lineEnds runs: the widest this CPU supports, chosen once.
const LineEndsPath& chosenLineEndsPath();

#endif
