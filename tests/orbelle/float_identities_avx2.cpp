// The identities in the AVX2 kernel's forms: its lanes' float root, and a division of eight lanes.
// Compiled with -mavx2 alone, as the kernel is.
#include "float_identities.h"

#if defined(__x86_64__) || defined(__i386__)
#if !defined(__AVX2__)
#error "float_identities_avx2.cpp is built with -mavx2"
#endif
#include "float_identities_lanes.h"

namespace {

typedef Avx2Lanes::Floats Floats;

// The one-slot formula's double steps, the lanes as doubles in two halves.
struct InDouble
{
    template <class F>
    static Floats through(Floats v, F f)
    {
        const __m256 low = _mm256_castps128_ps256(_mm256_cvtpd_ps(f(_mm256_cvtps_pd(_mm256_castps256_ps128(v)))));
        return _mm256_insertf128_ps(low, _mm256_cvtpd_ps(f(_mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)))), 1);
    }
    static Floats root(Floats v)
    {
        return through(v, [](__m256d d) { return _mm256_sqrt_pd(d); });
    }
    static Floats innerScale(Floats v)
    {
        return through(v, [](__m256d d) { return _mm256_mul_pd(d, _mm256_set1_pd(lineInnerScale)); });
    }
};

}  // namespace

Mismatches tryRootAvx2(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryRootOf<Avx2Lanes, InDouble>(firstBlock, endBlock);
}

Mismatches tryInnerScaleAvx2(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryInnerScaleOf<Avx2Lanes, InDouble>(firstBlock, endBlock);
}
#endif
