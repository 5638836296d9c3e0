// The lane kernels of lineEnds, one per instruction set, each in a file compiled for it.
#ifndef ORBELLE_LINE_ENDS_KERNELS_H
#define ORBELLE_LINE_ENDS_KERNELS_H

#include "noise.h"

// x86: SSE2 is every x86-64's baseline, and a 32-bit x86 build needs it for its float arithmetic.
// Other CPUs run the one-slot formula.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define ORBELLE_X86_LANE_KERNELS 1

// lineEnds in four lanes.
int lineEndsSse2(const vec3* slots, int count, vec3* points);

// lineEnds in eight lanes; only for a CPU that has AVX2.
int lineEndsAvx2(const vec3* slots, int count, vec3* points);

// lineEnds in sixteen lanes; only for a CPU that has AVX-512F.
int lineEndsAvx512(const vec3* slots, int count, vec3* points);
#endif

#endif
