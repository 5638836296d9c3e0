// The lane kernel of lineEnds, written once for any number of lanes in blocks of four, over GCC's
// and Clang's vector types. Only the kernel files (line_ends_sse2.cpp, line_ends_avx2.cpp,
// line_ends_avx512.cpp) and the tests of the float identities include it, each compiled for its
// own instruction set; everything here has internal linkage and calls no inline function of
// another header, so that the linker can never take a wider file's copy of a function for the
// SSE2 file's.
//
// Every paint reads all 786 KB of the table, and only 2,046 of its 65,536 slots are filled, so
// the cost is the read: the slots are tested in runs, a whole run at a time, with wide ORs over
// their bits and one vector test of the result. The lines of a run that holds a filled slot are
// worked out in vector lanes, lane by lane the same IEEE results as the one-slot formula: the
// squares, the sum, the reciprocal and the products in the same float operations in the same
// order, and the formula's two double steps each as one float operation that gives the same
// float for every input, as tests/orbelle/float_identities_test.cpp proves over all 2^32 of them:
// - the root of Length, float(sqrt(double(d))), is the float root sqrt(d) (the test
//   FloatIdentities.FloatRootIsTheDoubleRootRounded);
// - the inner point's scale, float(double(o) * 0.8), is the one division o / 1.25f (the test
//   FloatIdentities.DivisionBy1_25IsTheScaleBy0_8InDouble); o * 0.8f is not, for 852,282,774 o.
// A lane of a zero slot gives no line.
#ifndef ORBELLE_LINE_ENDS_LANES_H
#define ORBELLE_LINE_ENDS_LANES_H

#include "line_ends.h"

#include <cstdint>
#include <utility>

#include <immintrin.h>

namespace {

// Slots per run. The table's filled slots lie in 64 blocks of 32, so a run of 32 reads as few
// filled slots' neighbours as it can while its test still covers 384 bytes.
const int kRunLength = 32;
const int kFloatsPerSlot = 3;
static_assert(sizeof(vec3) == kFloatsPerSlot * sizeof(float), "a slot is three floats and nothing else");

// A block is four slots' floats in three vectors of four, or their points' floats in six. A
// group of lanes holds one block in each 128-bit part, so that moving slots into columns and
// back takes only shuffles within a part, which are the cheap ones.
const int kBlockSlots = 4;
const int kBlockFloats = kBlockSlots * kFloatsPerSlot;

// The inner point's divisor: o / 1.25f is float(double(o) * lineInnerScale) for every float o.
constexpr float kInnerDivisor = 1.25f;
static_assert(1.0 / double(kInnerDivisor) == lineInnerScale, "0.8 in double is the quotient 1 / 1.25");

// ---- The instruction sets: the lane types, and the steps that need instructions of their own --
//
// loadBlocks(p): the vector k of each block's floats, for p = the slots' floats + 4k (the blocks
// kBlockFloats apart); storeBlocks(p, v): the same for their points (2 * kBlockFloats apart);
// sqrt(v): the correctly rounded float root of each lane; allLanes(m): whether every lane of m is set.

// Four lanes, as every x86-64 has them.
struct Sse2Lanes
{
    static constexpr int kLanes = 4;
    typedef float Floats __attribute__((vector_size(16)));
    typedef std::int32_t Ints __attribute__((vector_size(16)));
    typedef std::uint32_t Words __attribute__((vector_size(16)));

    static Floats loadBlocks(const float* p) { return _mm_loadu_ps(p); }
    static void storeBlocks(float* p, Floats v) { _mm_storeu_ps(p, v); }
    static Floats sqrt(Floats v) { return _mm_sqrt_ps(v); }
    static bool allLanes(Ints m) { return _mm_movemask_ps(__m128(m)) == 0xF; }
};

#if defined(__AVX2__)
// Eight lanes, where the file is compiled for AVX2.
struct Avx2Lanes
{
    static constexpr int kLanes = 8;
    typedef float Floats __attribute__((vector_size(32)));
    typedef std::int32_t Ints __attribute__((vector_size(32)));
    typedef std::uint32_t Words __attribute__((vector_size(32)));

    static Floats loadBlocks(const float* p)
    {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + kBlockFloats), 1);
    }
    static void storeBlocks(float* p, Floats v)
    {
        _mm_storeu_ps(p, _mm256_castps256_ps128(v));
        _mm_storeu_ps(p + 2 * kBlockFloats, _mm256_extractf128_ps(v, 1));
    }
    static Floats sqrt(Floats v) { return _mm256_sqrt_ps(v); }
    static bool allLanes(Ints m) { return _mm256_movemask_ps(__m256(m)) == 0xFF; }
};
#endif

#if defined(__AVX512F__)
// Sixteen lanes, where the file is compiled for AVX-512F.
struct Avx512Lanes
{
    static constexpr int kLanes = 16;
    typedef float Floats __attribute__((vector_size(64)));
    typedef std::int32_t Ints __attribute__((vector_size(64)));
    typedef std::uint32_t Words __attribute__((vector_size(64)));

    // Four 128-bit loads and stores, joined and split with shuffles: GCC 12's own casts and
    // extracts leave lanes undefined and warn about it.
    typedef float Block __attribute__((vector_size(16)));
    typedef float TwoBlocks __attribute__((vector_size(32)));
    static Floats loadBlocks(const float* p)
    {
        const auto block = [p](int k) { return Block(_mm_loadu_ps(p + k * kBlockFloats)); };
        const TwoBlocks low = __builtin_shufflevector(block(0), block(1), 0, 1, 2, 3, 4, 5, 6, 7);
        const TwoBlocks high = __builtin_shufflevector(block(2), block(3), 0, 1, 2, 3, 4, 5, 6, 7);
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    static void storeBlocks(float* p, Floats v)
    {
        _mm_storeu_ps(p, __m128(__builtin_shufflevector(v, v, 0, 1, 2, 3)));
        _mm_storeu_ps(p + 2 * kBlockFloats, __m128(__builtin_shufflevector(v, v, 4, 5, 6, 7)));
        _mm_storeu_ps(p + 4 * kBlockFloats, __m128(__builtin_shufflevector(v, v, 8, 9, 10, 11)));
        _mm_storeu_ps(p + 6 * kBlockFloats, __m128(__builtin_shufflevector(v, v, 12, 13, 14, 15)));
    }
    static Floats sqrt(Floats v) { return _mm512_maskz_sqrt_ps(__mmask16(0xFFFF), v); }
    static bool allLanes(Ints m) { return _mm512_test_epi32_mask(__m512i(m), __m512i(m)) == 0xFFFF; }
};
#endif

// ---- The kernel, for any number of lanes -----------------------------------------------------

// The lane that an SSE-style shuffle index i (0-3 from a, 4-7 from b) picks for output lane k of
// vectors of n lanes: the same four-lane shuffle in each block, as AVX's shuffles do.
constexpr int blockLane(int n, int k, int i)
{
    return (i < kBlockSlots ? i : n + i - kBlockSlots) + kBlockSlots * (k / kBlockSlots);
}

template <int i0, int i1, int i2, int i3, class V, int... k>
V shuffleInBlocks(V a, V b, std::integer_sequence<int, k...>)
{
    constexpr int pick[kBlockSlots] = {i0, i1, i2, i3};
    return __builtin_shufflevector(a, b, blockLane(int(sizeof...(k)), k, pick[k % kBlockSlots])...);
}

template <class Lanes, int i0, int i1, int i2, int i3>
typename Lanes::Floats shuffle(typename Lanes::Floats a, typename Lanes::Floats b)
{
    return shuffleInBlocks<i0, i1, i2, i3>(a, b, std::make_integer_sequence<int, Lanes::kLanes>());
}

// True when every slot of the run compares equal to zero: a float does exactly when all its
// bits but the sign are clear. Four accumulators, so that the loads need not wait on each other.
template <class Lanes>
bool isEmptyRun(const float* run)
{
    typedef typename Lanes::Words Words;
    constexpr int wordsPerRun = kRunLength * int(sizeof(vec3)) / int(sizeof(Words));
    static_assert(wordsPerRun * int(sizeof(Words)) == kRunLength * int(sizeof(vec3)) && wordsPerRun % 2 == 0,
                  "a run is whole pairs of words");
    const auto load = [](const float* p) {
        Words w;
        __builtin_memcpy(&w, p, sizeof w);
        return w;
    };
    constexpr int step = int(sizeof(Words) / sizeof(float));
    Words a = {}, b = {}, c = {}, d = {};
    for (int i = 0; i + 4 <= wordsPerRun; i += 4) {
        a |= load(run + (i + 0) * step);
        b |= load(run + (i + 1) * step);
        c |= load(run + (i + 2) * step);
        d |= load(run + (i + 3) * step);
    }
    if constexpr (wordsPerRun % 4 == 2) {
        // A run of 64-byte words has six: two left over.
        a |= load(run + (wordsPerRun - 2) * step);
        b |= load(run + (wordsPerRun - 1) * step);
    }
    return Lanes::allLanes((((a | b) | (c | d)) & 0x7FFFFFFFu) == 0u);
}

// A group of Lanes::kLanes slots: its x, y and z as columns, and the length of each slot.
template <class Lanes>
struct Group
{
    typename Lanes::Floats x, y, z, length;
};

template <class Lanes>
Group<Lanes> loadGroup(const float* in)
{
    typedef typename Lanes::Floats Floats;
    // Three loads and five shuffles per block of four slots.
    const Floats m0 = Lanes::loadBlocks(in), m1 = Lanes::loadBlocks(in + 4), m2 = Lanes::loadBlocks(in + 8);  // xyzx yzxy zxyz
    const Floats x2y2x3y3 = shuffle<Lanes, 2, 3, 5, 6>(m1, m2);
    const Floats y0z0y1z1 = shuffle<Lanes, 1, 2, 4, 5>(m0, m1);
    const Floats vx = shuffle<Lanes, 0, 3, 4, 6>(m0, x2y2x3y3);
    const Floats vy = shuffle<Lanes, 0, 2, 5, 7>(y0z0y1z1, x2y2x3y3);
    const Floats vz = shuffle<Lanes, 1, 3, 4, 7>(y0z0y1z1, m2);
    // Length, as Normalize takes it: (x*x + y*y) + z*z in float; its root in float, which is the
    // root in double rounded to float (FloatIdentities.FloatRootIsTheDoubleRootRounded).
    const Floats length = Lanes::sqrt((vx * vx + vy * vy) + vz * vz);
    return Group<Lanes>{vx, vy, vz, length};
}

// The lines of the group's slots, written as outer, inner, outer, ... to points, which has room
// for all of their points; returns how many floats it wrote.
template <class Lanes>
int groupLineEnds(const Group<Lanes>& g, float* points)
{
    typedef typename Lanes::Floats Floats;
    typedef typename Lanes::Ints Ints;
    constexpr int lanes = Lanes::kLanes;
    const Floats vx = g.x, vy = g.y, vz = g.z, length = g.length;
    // Normalize's v * (1 / length), or v itself for length 0; the outer point, scaled from that.
    const Floats r = 1.0f / length;
    const Ints keep = length == 0.0f;
    const Floats nx = keep ? vx : vx * r;
    const Floats ny = keep ? vy : vy * r;
    const Floats nz = keep ? vz : vz * r;
    const Ints hasLine = ~((nx == 0.0f) & (ny == 0.0f) & (nz == 0.0f));
    const Floats ox = nx * lineOuterScale, oy = ny * lineOuterScale, oz = nz * lineOuterScale;
    // The inner point, float(double(outer) * 0.8) as one float division
    // (FloatIdentities.DivisionBy1_25IsTheScaleBy0_8InDouble); then the offset.
    const Floats ix = ox / kInnerDivisor, iy = oy / kInnerDivisor;
    const Floats iz = oz / kInnerDivisor + lineOffsetZ;
    const Floats oz40 = oz + lineOffsetZ;

    // Back to slots, six floats each: pairs of columns interleaved, then pairs of those.
    const Floats oxoy0 = shuffle<Lanes, 0, 4, 1, 5>(ox, oy), oxoy2 = shuffle<Lanes, 2, 6, 3, 7>(ox, oy);
    const Floats ozix0 = shuffle<Lanes, 0, 4, 1, 5>(oz40, ix), ozix2 = shuffle<Lanes, 2, 6, 3, 7>(oz40, ix);
    const Floats iyiz0 = shuffle<Lanes, 0, 4, 1, 5>(iy, iz), iyiz2 = shuffle<Lanes, 2, 6, 3, 7>(iy, iz);
    const auto storeLines = [&](float* p) {
        Lanes::storeBlocks(p + 0, shuffle<Lanes, 0, 1, 4, 5>(oxoy0, ozix0));
        Lanes::storeBlocks(p + 4, shuffle<Lanes, 0, 1, 6, 7>(iyiz0, oxoy0));
        Lanes::storeBlocks(p + 8, shuffle<Lanes, 2, 3, 6, 7>(ozix0, iyiz0));
        Lanes::storeBlocks(p + 12, shuffle<Lanes, 0, 1, 4, 5>(oxoy2, ozix2));
        Lanes::storeBlocks(p + 16, shuffle<Lanes, 0, 1, 6, 7>(iyiz2, oxoy2));
        Lanes::storeBlocks(p + 20, shuffle<Lanes, 2, 3, 6, 7>(ozix2, iyiz2));
    };
    const int lineFloats = 2 * kFloatsPerSlot;
    // Almost every slot of a filled run holds a line, so a group whose slots all do is stored
    // as it is; the others go through a buffer, each slot's points moved on past only if a line.
    if (Lanes::allLanes(hasLine)) {
        storeLines(points);
        return lineFloats * lanes;
    }
    float lines[lineFloats * lanes];
    storeLines(lines);
    int written = 0;
    for (int i = 0; i < lanes; ++i) {
        __builtin_memcpy(points + written, lines + lineFloats * i, lineFloats * sizeof(float));
        written += hasLine[i] ? lineFloats : 0;
    }
    return written;
}

// The lines of one run, in two passes over its groups, the columns and lengths, then the points:
// a group's steps wait on one another from the root to the last store, and in one pass the CPU
// would hardly start the next group's before they are done. Returns how many floats it wrote.
template <class Lanes>
int runLineEnds(const float* run, float* points)
{
    static_assert(kRunLength % Lanes::kLanes == 0, "a run splits into whole groups of lanes");
    constexpr int groupCount = kRunLength / Lanes::kLanes;
    Group<Lanes> groups[groupCount];
    for (int i = 0; i < groupCount; ++i)
        groups[i] = loadGroup<Lanes>(run + i * Lanes::kLanes * kFloatsPerSlot);
    int written = 0;
    for (int i = 0; i < groupCount; ++i)
        written += groupLineEnds<Lanes>(groups[i], points + written);
    return written;
}

// lineEnds, a run at a time.
template <class Lanes>
int laneLineEnds(const vec3* slots, int count, vec3* points)
{
    const float* in = reinterpret_cast<const float*>(slots);
    float* out = reinterpret_cast<float*>(points);
    const int runFloats = kRunLength * kFloatsPerSlot;
    int written = 0;
    int first = 0;
    for (; first + kRunLength <= count; first += kRunLength) {
        if (!isEmptyRun<Lanes>(in + first * kFloatsPerSlot))
            written += runLineEnds<Lanes>(in + first * kFloatsPerSlot, out + written);
    }
    if (first < count) {
        // The last slots, padded with zero slots to a whole run; its points go through a buffer
        // of their own, since every lane writes two points, a padding lane too.
        float run[runFloats] = {};
        float runPoints[2 * runFloats];
        __builtin_memcpy(run, in + first * kFloatsPerSlot, (count - first) * sizeof(vec3));
        const int n = runLineEnds<Lanes>(run, runPoints);
        __builtin_memcpy(out + written, runPoints, n * sizeof(float));
        written += n;
    }
    return written / kFloatsPerSlot;
}

}  // namespace

#endif
