// The identities in the SSE2 kernel's forms: its lanes' float root, and a division of four lanes.
#include "float_identities.h"

#if defined(__x86_64__) || defined(__i386__)
#include "float_identities_lanes.h"
#include "line_ends_lanes.h"

namespace {

typedef Sse2Lanes::Floats Floats;
typedef Sse2Lanes::Ints Ints;

// float(f(double(v))) in each lane, the lanes as doubles in two halves.
template <class F>
Floats throughDouble(Floats v, F f)
{
    const __m128 low = _mm_cvtpd_ps(f(_mm_cvtps_pd(v)));
    return _mm_movelh_ps(low, _mm_cvtpd_ps(f(_mm_cvtps_pd(_mm_movehl_ps(v, v)))));
}

Mismatches tryRoot(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryBlocksOf<Floats, Ints>(
        firstBlock, endBlock, [](Floats v) { return Sse2Lanes::sqrt(v); },
        [](Floats v) { return throughDouble(v, [](__m128d d) { return _mm_sqrt_pd(d); }); });
}

Mismatches tryInnerScale(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryBlocksOf<Floats, Ints>(
        firstBlock, endBlock, [](Floats v) { return v / kInnerDivisor; },
        [](Floats v) { return throughDouble(v, [](__m128d d) { return _mm_mul_pd(d, _mm_set1_pd(lineInnerScale)); }); });
}

}  // namespace

IdentityForms sse2IdentityForms()
{
    return {"sse2", true, tryRoot, tryInnerScale};
}
#endif
