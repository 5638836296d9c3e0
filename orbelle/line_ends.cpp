#include "line_ends.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Every paint reads all 786 KB of the table, and only 2,046 of its 65,536 slots are filled, so
// the cost is the read: the slots are tested in runs, a whole run at a time, with wide ORs over
// their bits and one vector test of the result. The lines of a run that holds a filled slot are
// worked out in vector lanes (GCC's and Clang's vector types: eight lanes under AVX, four with
// the SSE2 that every x86-64 has), lane by lane the same IEEE operations in the same order as
// the scalar formula, with the squares, the sum, the reciprocal and the products in float and
// the root and the 0.8 scale in double. A lane of a zero slot gives no line.

namespace {

// Slots per run. The table's filled slots lie in 64 blocks of 32, so a run of 32 reads as few
// filled slots' neighbours as it can while its test still covers 384 bytes.
const int kRunLength = 32;

#if defined(__AVX2__)
typedef std::uint32_t Words __attribute__((vector_size(32)));
#else
typedef std::uint32_t Words __attribute__((vector_size(16)));
#endif
#if defined(__AVX__)
const int kLanes = 8;
#else
const int kLanes = 4;
#endif
typedef float Floats __attribute__((vector_size(kLanes * sizeof(float))));
typedef std::int32_t Ints __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

const int kWordsPerRun = kRunLength * int(sizeof(vec3)) / int(sizeof(Words));
static_assert(sizeof(vec3) == 3 * sizeof(float), "a slot is three floats and nothing else");
static_assert(kWordsPerRun % 4 == 0, "a run splits into whole groups of four words");
static_assert(kRunLength % kLanes == 0, "a run splits into whole groups of lanes");

Words loadWords(const unsigned char* bytes)
{
    Words w;
    std::memcpy(&w, bytes, sizeof w);
    return w;
}

// True when no lane of w has a bit set but its sign: one test instruction where there is one,
// since a lane-by-lane OR would cost more than the run's loads.
bool onlySignBits(Words w)
{
#if defined(__AVX2__)
    return _mm256_testz_si256(__m256i(w), _mm256_set1_epi32(0x7FFFFFFF));
#elif defined(__SSE4_1__)
    return _mm_testz_si128(__m128i(w), _mm_set1_epi32(0x7FFFFFFF));
#elif defined(__SSE2__)
    const __m128i bits = __m128i(w & 0x7FFFFFFFu);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(bits, _mm_setzero_si128())) == 0xFFFF;
#else
    std::uint32_t bits = 0;
    for (unsigned lane = 0; lane < sizeof w / sizeof w[0]; ++lane)
        bits |= w[lane] & 0x7FFFFFFFu;
    return bits == 0;
#endif
}

// True when every slot of the run compares equal to zero: a float does exactly when all its
// bits but the sign are clear. Four accumulators, so that the loads need not wait on each other.
bool isEmptyRun(const vec3* run)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(run);
    Words a = {}, b = {}, c = {}, d = {};
    for (int i = 0; i < kWordsPerRun; i += 4) {
        a |= loadWords(bytes + (i + 0) * sizeof(Words));
        b |= loadWords(bytes + (i + 1) * sizeof(Words));
        c |= loadWords(bytes + (i + 2) * sizeof(Words));
        d |= loadWords(bytes + (i + 3) * sizeof(Words));
    }
    return onlySignBits((a | b) | (c | d));
}

// Lane numbers of an SSE shuffle of a and b (0-3 from a, 4-7 from b), as indices into the two
// vectors together; with eight lanes, the same shuffle within each 128-bit half, as AVX's do.
constexpr int halfLane(int lane, int half)
{
    return kLanes == 4 ? lane : (lane < 4 ? lane : lane + 4) + 4 * half;
}

template <int i0, int i1, int i2, int i3>
Floats shuffle(Floats a, Floats b)
{
#if defined(__AVX__)
    return __builtin_shufflevector(a, b, halfLane(i0, 0), halfLane(i1, 0), halfLane(i2, 0), halfLane(i3, 0),
                                   halfLane(i0, 1), halfLane(i1, 1), halfLane(i2, 1), halfLane(i3, 1));
#else
    return __builtin_shufflevector(a, b, halfLane(i0, 0), halfLane(i1, 0), halfLane(i2, 0), halfLane(i3, 0));
#endif
}

// A group's slots are worked out in blocks of four, one block to each 128-bit half of the lanes,
// so that moving slots into and out of columns takes only shuffles within a half. The vector k
// holds the floats 4k to 4k + 3 of each block, of its slots (k < 3) or of its points (k < 6).
#if defined(__AVX__)
const int kBlockFloats = 4 * 3;
#endif

Floats loadBlocks(const float* p)
{
#if defined(__AVX__)
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + kBlockFloats), 1);
#else
    Floats v;
    std::memcpy(&v, p, sizeof v);
    return v;
#endif
}

// The points of a block are twice its slots' floats.
void storeBlocks(float* p, Floats v)
{
#if defined(__AVX__)
    _mm_storeu_ps(p, _mm256_castps256_ps128(v));
    _mm_storeu_ps(p + 2 * kBlockFloats, _mm256_extractf128_ps(v, 1));
#else
    std::memcpy(p, &v, sizeof v);
#endif
}

// float(f(double(v))) in each lane, the lanes as doubles in two halves.
template <class F>
Floats throughDouble(Floats v, F f)
{
#if defined(__AVX__)
    const __m256 low = _mm256_castps128_ps256(_mm256_cvtpd_ps(f(_mm256_cvtps_pd(_mm256_castps256_ps128(v)))));
    return _mm256_insertf128_ps(low, _mm256_cvtpd_ps(f(_mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)))), 1);
#elif defined(__SSE2__)
    const __m128 low = _mm_cvtpd_ps(f(_mm_cvtps_pd(v)));
    return _mm_movelh_ps(low, _mm_cvtpd_ps(f(_mm_cvtps_pd(_mm_movehl_ps(v, v)))));
#else
    for (int lane = 0; lane < kLanes; ++lane)
        v[lane] = static_cast<float>(f(static_cast<double>(v[lane])));
    return v;
#endif
}

// The correctly rounded square root of each double.
template <class Doubles>
Doubles sqrtLanes(Doubles v)
{
#if defined(__AVX__)
    return _mm256_sqrt_pd(v);
#elif defined(__SSE2__)
    return _mm_sqrt_pd(v);
#else
    return std::sqrt(v);
#endif
}

// True when every lane of m is set.
bool allLanes(Ints m)
{
#if defined(__AVX__)
    return _mm256_movemask_ps(__m256(m)) == 0xFF;
#elif defined(__SSE2__)
    return _mm_movemask_ps(__m128(m)) == 0xF;
#else
    for (int lane = 0; lane < kLanes; ++lane)
        if (!m[lane])
            return false;
    return true;
#endif
}

// A group of kLanes slots: its x, y and z as columns, and the length of each slot.
struct Group
{
    Floats x, y, z, length;
};

Group loadGroup(const vec3* slots)
{
    // Three loads and five shuffles per block of four slots.
    const float* in = &slots[0].x;
    const Floats m0 = loadBlocks(in), m1 = loadBlocks(in + 4), m2 = loadBlocks(in + 8);  // xyzx yzxy zxyz
    const Floats x2y2x3y3 = shuffle<2, 3, 5, 6>(m1, m2);
    const Floats y0z0y1z1 = shuffle<1, 2, 4, 5>(m0, m1);
    const Floats vx = shuffle<0, 3, 4, 6>(m0, x2y2x3y3);
    const Floats vy = shuffle<0, 2, 5, 7>(y0z0y1z1, x2y2x3y3);
    const Floats vz = shuffle<1, 3, 4, 7>(y0z0y1z1, m2);
    // Length, as Normalize takes it: (x*x + y*y) + z*z in float, its root in double.
    const Floats length = throughDouble((vx * vx + vy * vy) + vz * vz, [](auto d) { return sqrtLanes(d); });
    return Group{vx, vy, vz, length};
}

// lineEnds for the group's slots, written as outer, inner, outer, ... to points, which has room
// for all of their points; returns how many points it wrote.
int groupLineEnds(const Group& g, vec3* points)
{
    const Floats vx = g.x, vy = g.y, vz = g.z, length = g.length;
    // Normalize's v * (1 / length), or v itself for length 0; the outer point, 100 times that.
    const Floats r = 1.0f / length;
    const Ints keep = length == 0.0f;
    const Floats nx = keep ? vx : vx * r;
    const Floats ny = keep ? vy : vy * r;
    const Floats nz = keep ? vz : vz * r;
    const Ints hasLine = ~((nx == 0.0f) & (ny == 0.0f) & (nz == 0.0f));
    const Floats ox = nx * 100.0f, oy = ny * 100.0f, oz = nz * 100.0f;
    // The inner point, 0.8 times the outer one in double and rounded once; then the offset.
    const auto scale = [](auto d) { return d * 0.8; };
    const Floats ix = throughDouble(ox, scale), iy = throughDouble(oy, scale);
    const Floats iz = throughDouble(oz, scale) + 40.0f;
    const Floats oz40 = oz + 40.0f;

    // Back to slots, six floats each: pairs of columns interleaved, then pairs of those.
    const Floats oxoy0 = shuffle<0, 4, 1, 5>(ox, oy), oxoy2 = shuffle<2, 6, 3, 7>(ox, oy);
    const Floats ozix0 = shuffle<0, 4, 1, 5>(oz40, ix), ozix2 = shuffle<2, 6, 3, 7>(oz40, ix);
    const Floats iyiz0 = shuffle<0, 4, 1, 5>(iy, iz), iyiz2 = shuffle<2, 6, 3, 7>(iy, iz);
    const auto storeLines = [&](float* p) {
        storeBlocks(p + 0, shuffle<0, 1, 4, 5>(oxoy0, ozix0));
        storeBlocks(p + 4, shuffle<0, 1, 6, 7>(iyiz0, oxoy0));
        storeBlocks(p + 8, shuffle<2, 3, 6, 7>(ozix0, iyiz0));
        storeBlocks(p + 12, shuffle<0, 1, 4, 5>(oxoy2, ozix2));
        storeBlocks(p + 16, shuffle<0, 1, 6, 7>(iyiz2, oxoy2));
        storeBlocks(p + 20, shuffle<2, 3, 6, 7>(ozix2, iyiz2));
    };
    // Almost every slot of a filled run holds a line, so a group whose slots all do is stored
    // as it is; the others go through a buffer, each slot's points moved on past only if a line.
    if (allLanes(hasLine)) {
        storeLines(&points[0].x);
        return 2 * kLanes;
    }
    float lines[6 * kLanes];
    storeLines(lines);
    int count = 0;
    for (int i = 0; i < kLanes; ++i) {
        const float* line = lines + 6 * i;
        points[count] = vec3(line[0], line[1], line[2]);
        points[count + 1] = vec3(line[3], line[4], line[5]);
        count += hasLine[i] ? 2 : 0;
    }
    return count;
}

// lineEnds for one run, in two passes over its groups, the columns and lengths, then the points:
// a group's steps wait on one another from the root to the last store, and in one pass the CPU
// would hardly start the next group's before they are done.
int runLineEnds(const vec3* run, vec3* points)
{
    const int kGroups = kRunLength / kLanes;
    Group groups[kGroups];
    for (int i = 0; i < kGroups; ++i)
        groups[i] = loadGroup(run + i * kLanes);
    int count = 0;
    for (int i = 0; i < kGroups; ++i)
        count += groupLineEnds(groups[i], points + count);
    return count;
}

// lineEnds in vector lanes, a run at a time.
int lineEndsLanes(const vec3* slots, int count, vec3* points)
{
    int written = 0;
    int first = 0;
    for (; first + kRunLength <= count; first += kRunLength) {
        if (!isEmptyRun(slots + first))
            written += runLineEnds(slots + first, points + written);
    }
    if (first < count) {
        // The last slots, padded with zero slots to a whole run; its points go through a buffer
        // of their own, since every lane writes two points, a padding lane too.
        vec3 run[kRunLength];
        vec3 runPoints[2 * kRunLength];
        for (int i = 0; i < kRunLength; ++i)
            run[i] = first + i < count ? slots[first + i] : vec3(0.0f, 0.0f, 0.0f);
        const int n = runLineEnds(run, runPoints);
        std::copy(runPoints, runPoints + n, points + written);
        written += n;
    }
    return written;
}

// The formula one slot at a time: the reference that every other path must match bit for bit.
// A slot that compares equal to zero has length 0, so Normalize returns it as it is: no line.
int lineEndsOneSlot(const vec3* slots, int count, vec3* points)
{
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const vec3 slot = slots[i];
        if (slot.x == 0.0f && slot.y == 0.0f && slot.z == 0.0f)
            continue;
        const vec3 n = Normalize(slot);
        if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
            continue;
        vec3 outer(n.x * lineOuterScale, n.y * lineOuterScale, n.z * lineOuterScale);
        vec3 inner(static_cast<float>(static_cast<double>(outer.x) * lineInnerScale),
                   static_cast<float>(static_cast<double>(outer.y) * lineInnerScale),
                   static_cast<float>(static_cast<double>(outer.z) * lineInnerScale));
        outer.z += lineOffsetZ;
        inner.z += lineOffsetZ;
        points[written++] = outer;
        points[written++] = inner;
    }
    return written;
}

}  // namespace

const std::vector<LineEndsPath>& lineEndsPaths()
{
    static const std::vector<LineEndsPath> paths = {
        {"one_slot", lineEndsOneSlot, true},
        {"lanes", lineEndsLanes, true},
    };
    return paths;
}

const LineEndsPath& chosenLineEndsPath()
{
    static const LineEndsPath& chosen = lineEndsPaths().back();
    return chosen;
}

int lineEnds(const vec3* slots, int count, vec3* points)
{
    return chosenLineEndsPath().function(slots, count, points);
}
