// The loop that tries an identity on blocks of inputs, for any vector of floats, and the forms of a
// kernel's lanes; included by each file of forms, compiled for its own instruction set, so
// everything here has internal linkage.
#ifndef TESTS_FLOAT_IDENTITIES_LANES_H
#define TESTS_FLOAT_IDENTITIES_LANES_H

#include "float_identities.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include "line_ends_lanes.h"
#endif

namespace {

// Blocks tried before their lanes are looked at: a test of every lane costs more than a root.
const std::uint64_t kBlocksPerCheck = 256;

// The inputs of [firstBlock, endBlock) on which inFloat(v) and throughDouble(v) differ, lane by
// lane, as bit patterns; two NaNs match whatever their payloads.
template <class Floats, class Ints, class InFloat, class ThroughDouble>
Mismatches tryBlocksOf(std::uint64_t firstBlock, std::uint64_t endBlock, InFloat inFloat, ThroughDouble throughDouble)
{
    constexpr int lanes = int(sizeof(Floats) / sizeof(float));
    static_assert(kBlockInputs % lanes == 0, "a block is a whole number of vectors");
    Ints offsets;
    for (int i = 0; i < lanes; ++i)
        offsets[i] = i;
    const auto inputsAt = [&](std::uint64_t block, int j) {
        const Ints bits = offsets + std::int32_t(std::uint32_t(block * kBlockStride * kBlockInputs) + std::uint32_t(j));
        Floats v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    const auto differ = [](Floats a, Floats b) {
        Ints aBits, bBits;
        std::memcpy(&aBits, &a, sizeof aBits);
        std::memcpy(&bBits, &b, sizeof bBits);
        return (aBits != bBits) & ~((a != a) & (b != b));
    };

    Mismatches found;
    for (std::uint64_t chunk = firstBlock; chunk < endBlock; chunk += kBlocksPerCheck) {
        const std::uint64_t chunkEnd = chunk + kBlocksPerCheck < endBlock ? chunk + kBlocksPerCheck : endBlock;
        Ints any = {};
        for (std::uint64_t block = chunk; block < chunkEnd; ++block)
            for (int j = 0; j < kBlockInputs; j += lanes) {
                const Floats v = inputsAt(block, j);
                any |= differ(inFloat(v), throughDouble(v));
            }
        std::int32_t anyLane = 0;
        for (int i = 0; i < lanes; ++i)
            anyLane |= any[i];
        if (anyLane == 0)
            continue;
        // Rare, so the chunk is tried again, each lane looked at.
        for (std::uint64_t block = chunk; block < chunkEnd; ++block)
            for (int j = 0; j < kBlockInputs; j += lanes) {
                const Floats v = inputsAt(block, j);
                const Floats a = inFloat(v), b = throughDouble(v);
                const Ints lanesDiffer = differ(a, b);
                for (int i = 0; i < lanes; ++i) {
                    if (lanesDiffer[i] == 0)
                        continue;
                    if (found.count++ == 0) {
                        const float input = v[i];
                        std::memcpy(&found.firstInput, &input, sizeof found.firstInput);
                        found.inFloat = a[i];
                        found.throughDouble = b[i];
                    }
                }
            }
    }
    return found;
}

#if defined(__x86_64__) || defined(__i386__)
// The forms of a kernel's lanes: Lanes::sqrt, which the kernel takes Length's root with, and its
// division by 1.25, against InDouble::root and InDouble::innerScale, the one-slot formula's steps
// with the lanes widened to double.
template <class Lanes, class InDouble>
Mismatches tryRootOf(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    typedef typename Lanes::Floats Floats;
    return tryBlocksOf<Floats, typename Lanes::Ints>(
        firstBlock, endBlock, [](Floats v) { return Lanes::sqrt(v); }, [](Floats v) { return InDouble::root(v); });
}

template <class Lanes, class InDouble>
Mismatches tryInnerScaleOf(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    typedef typename Lanes::Floats Floats;
    return tryBlocksOf<Floats, typename Lanes::Ints>(
        firstBlock, endBlock, [](Floats v) { return v / kInnerDivisor; }, [](Floats v) { return InDouble::innerScale(v); });
}
#endif

}  // namespace

#endif
