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
// their bits and one vector test of the result. The lines of a run that holds a filled slot are worked out in four-lane vectors
// (GCC's and Clang's vector types, SSE2 on x86-64), lane by lane the same IEEE operations in the
// same order as the scalar formula, with the squares, the sum, the reciprocal and the products in
// float and the root and the 0.8 scale in double. A lane of a zero slot gives no line.

namespace {

// Slots per run. The table's filled slots lie in 64 blocks of 32, so a run of 32 reads as few
// filled slots' neighbours as it can while its test still covers 384 bytes.
const int kRunLength = 32;

#if defined(__AVX2__)
typedef std::uint32_t Words __attribute__((vector_size(32)));
#else
typedef std::uint32_t Words __attribute__((vector_size(16)));
#endif
typedef float Float4 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));
typedef double Double2 __attribute__((vector_size(16)));

const int kWordsPerRun = kRunLength * int(sizeof(vec3)) / int(sizeof(Words));
static_assert(sizeof(vec3) == 3 * sizeof(float), "a slot is three floats and nothing else");
static_assert(kWordsPerRun % 4 == 0, "a run splits into whole groups of four words");
static_assert(kRunLength % 4 == 0, "a run splits into whole groups of four lanes");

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

Float4 load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof v);
}

// Two floats from p, each widened to double.
Double2 widen2(const float* p)
{
    Float2 v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, Double2);
}

// Two doubles, each rounded to float, to p.
void narrow2(float* p, Double2 v)
{
    const Float2 n = __builtin_convertvector(v, Float2);
    std::memcpy(p, &n, sizeof n);
}

// The correctly rounded square root of each lane.
Double2 sqrt2(Double2 v)
{
#if defined(__SSE2__)
    return _mm_sqrt_pd(v);
#else
    return Double2{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

// lineEnds for one run, one step at a time over columns of the run's x, y and z.
int runLineEnds(const vec3* run, vec3* points)
{
    alignas(16) float x[kRunLength], y[kRunLength], z[kRunLength];
    alignas(16) float length[kRunLength];
    alignas(16) float outerX[kRunLength], outerY[kRunLength], outerZ[kRunLength];
    alignas(16) float innerX[kRunLength], innerY[kRunLength], innerZ[kRunLength];
    alignas(16) std::int32_t hasLine[kRunLength];

    for (int i = 0; i < kRunLength; ++i) {
        x[i] = run[i].x;
        y[i] = run[i].y;
        z[i] = run[i].z;
    }
    // Length, as Normalize takes it: (x*x + y*y) + z*z in float, its root in double.
    for (int i = 0; i < kRunLength; i += 4) {
        const Float4 vx = load4(x + i), vy = load4(y + i), vz = load4(z + i);
        store4(length + i, (vx * vx + vy * vy) + vz * vz);
    }
    for (int i = 0; i < kRunLength; i += 2)
        narrow2(length + i, sqrt2(widen2(length + i)));
    // Normalize's v * (1 / length), or v itself for length 0; the outer point, 100 times that.
    for (int i = 0; i < kRunLength; i += 4) {
        const Float4 vx = load4(x + i), vy = load4(y + i), vz = load4(z + i);
        const Float4 len = load4(length + i);
        const Float4 r = 1.0f / len;
        const Int4 keep = len == 0.0f;
        const Float4 nx = keep ? vx : vx * r;
        const Float4 ny = keep ? vy : vy * r;
        const Float4 nz = keep ? vz : vz * r;
        const Int4 line = ((nx == 0.0f) & (ny == 0.0f) & (nz == 0.0f)) + 1;  // -1 + 1 = 0: no line
        std::memcpy(hasLine + i, &line, sizeof line);
        store4(outerX + i, nx * 100.0f);
        store4(outerY + i, ny * 100.0f);
        store4(outerZ + i, nz * 100.0f);
    }
    // The inner point, 0.8 times the outer one in double and rounded once; then the offset.
    const Double2 scale = {0.8, 0.8};
    for (int i = 0; i < kRunLength; i += 2) {
        narrow2(innerX + i, widen2(outerX + i) * scale);
        narrow2(innerY + i, widen2(outerY + i) * scale);
        narrow2(innerZ + i, widen2(outerZ + i) * scale);
    }
    for (int i = 0; i < kRunLength; i += 4) {
        store4(outerZ + i, load4(outerZ + i) + 40.0f);
        store4(innerZ + i, load4(innerZ + i) + 40.0f);
    }
    // Every lane writes its two points, and only a lane with a line moves on past them: filled
    // and empty slots alternate without a pattern, and a branch on each would be mispredicted.
    int count = 0;
    for (int i = 0; i < kRunLength; ++i) {
        points[count] = vec3(outerX[i], outerY[i], outerZ[i]);
        points[count + 1] = vec3(innerX[i], innerY[i], innerZ[i]);
        count += 2 * hasLine[i];
    }
    return count;
}

}  // namespace

int lineEnds(const vec3* slots, int count, vec3* points)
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
