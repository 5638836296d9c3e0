#ifndef ORBELLE_LINE_ENDS_H
#define ORBELLE_LINE_ENDS_H

#include "noise.h"

// The two points of the line the viewer draws for each slot of slots[0, count), in slot order:
// n = Normalize(slot); no line when n compares equal to zero (a zero or -0 slot, or one so large
// that its length overflows); otherwise outer = 100n and inner = float(double(outer) * 0.8),
// each then with 40 added to z. Writes outer, inner, outer, ... to points, which has room for
// 2 * count, and returns how many points it wrote. NaN components give a line of NaNs.
int lineEnds(const vec3* slots, int count, vec3* points);

#endif
