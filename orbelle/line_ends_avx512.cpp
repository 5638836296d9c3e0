// Compiled with -mavx512f alone (no -mfma), so nothing but lineEndsAvx512 may leave this file: see
// line_ends_lanes.h. On a CPU that has AVX-512F it measured over 10 % faster than the AVX2 kernel.
#include "line_ends_kernels.h"

#if defined(ORBELLE_X86_LANE_KERNELS)
#if !defined(__AVX512F__)
#error "line_ends_avx512.cpp is built with -mavx512f"
#endif
#include "line_ends_lanes.h"

int lineEndsAvx512(const vec3* slots, int count, vec3* points)
{
    return laneLineEnds<Avx512Lanes>(slots, count, points);
}
#endif
