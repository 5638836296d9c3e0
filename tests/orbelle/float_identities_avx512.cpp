// The identities in the AVX-512 kernel's forms: its lanes' float root, and a division of sixteen
// lanes. Compiled with -mavx512f alone, as the kernel is.
#include "float_identities.h"

#if defined(__x86_64__) || defined(__i386__)
#if !defined(__AVX512F__)
#error "float_identities_avx512.cpp is built with -mavx512f"
#endif
#include "float_identities_lanes.h"

namespace {

typedef Avx512Lanes::Floats Floats;
typedef float HalfFloats __attribute__((vector_size(32)));
typedef double Doubles __attribute__((vector_size(64)));

// The one-slot formula's double steps, the lanes as doubles in two halves; converted with GCC's
// and Clang's vector conversions, since GCC 12's conversion intrinsics leave lanes undefined and
// warn, as its plain root does.
struct InDouble
{
    template <class F>
    static Floats through(Floats v, F f)
    {
        const HalfFloats low = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
        const HalfFloats high = __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
        const HalfFloats lowOut = __builtin_convertvector(f(__builtin_convertvector(low, Doubles)), HalfFloats);
        const HalfFloats highOut = __builtin_convertvector(f(__builtin_convertvector(high, Doubles)), HalfFloats);
        return __builtin_shufflevector(lowOut, highOut, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    static Floats root(Floats v)
    {
        return through(v, [](Doubles d) { return Doubles(_mm512_maskz_sqrt_pd(__mmask8(0xFF), __m512d(d))); });
    }
    static Floats innerScale(Floats v)
    {
        return through(v, [](Doubles d) { return d * lineInnerScale; });
    }
};

}  // namespace

Mismatches tryRootAvx512(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryRootOf<Avx512Lanes, InDouble>(firstBlock, endBlock);
}

Mismatches tryInnerScaleAvx512(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryInnerScaleOf<Avx512Lanes, InDouble>(firstBlock, endBlock);
}
#endif
