// The identities in the SSE2 kernel's forms: its lanes' float root, and a division of four lanes.
#include "float_identities.h"

#if defined(__x86_64__) || defined(__i386__)
#include "float_identities_lanes.h"

namespace {

typedef Sse2Lanes::Floats Floats;

// The one-slot formula's double steps, the lanes as doubles in two halves.
struct InDouble
{
    template <class F>
    static Floats through(Floats v, F f)
    {
        const __m128 low = _mm_cvtpd_ps(f(_mm_cvtps_pd(v)));
        return _mm_movelh_ps(low, _mm_cvtpd_ps(f(_mm_cvtps_pd(_mm_movehl_ps(v, v)))));
    }
    static Floats root(Floats v)
    {
        return through(v, [](__m128d d) { return _mm_sqrt_pd(d); });
    }
    static Floats innerScale(Floats v)
    {
        return through(v, [](__m128d d) { return _mm_mul_pd(d, _mm_set1_pd(lineInnerScale)); });
    }
};

}  // namespace

Mismatches tryRootSse2(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryRootOf<Sse2Lanes, InDouble>(firstBlock, endBlock);
}

Mismatches tryInnerScaleSse2(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryInnerScaleOf<Sse2Lanes, InDouble>(firstBlock, endBlock);
}
#endif
