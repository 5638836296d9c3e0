/*
 * Runs the shared lane template with SSE2 lanes where x86 kernels are enabled.
 */
#include "line_ends_kernels.h"

#if defined(ORBELLE_X86_LANE_KERNELS)
#include "line_ends_lanes.h"

int lineEndsSse2(const vec3* slots, int count, vec3* points)
{
    return laneLineEnds<Sse2Lanes>(slots, count, points);
}
#endif
