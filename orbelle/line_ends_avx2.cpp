// Compiled with -mavx2 alone (no -mfma), so nothing but lineEndsAvx2 may leave this file: see
// line_ends_lanes.h.
#include "line_ends_kernels.h"

#if defined(ORBELLE_X86_LANE_KERNELS)
#if !defined(__AVX2__)
#error "line_ends_avx2.cpp is built with -mavx2"
#endif
#include "line_ends_lanes.h"

int lineEndsAvx2(const vec3* slots, int count, vec3* points)
{
    return laneLineEnds<Avx2Lanes>(slots, count, points);
}
#endif
