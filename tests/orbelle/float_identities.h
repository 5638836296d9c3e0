// Two identities between a double-precision step and one float operation, which let the lane
// kernels of lineEnds stay in float: for every float input,
// - the root: float(sqrt(double(d))) == sqrt(d), the correctly rounded float root;
// - the inner point's scale: float(double(o) * 0.8) == o / 1.25f, one float division.
// Each is tried in every form a kernel computes it in (SSE2, AVX2, AVX-512), on runs of
// consecutive bit patterns.
#ifndef TESTS_FLOAT_IDENTITIES_H
#define TESTS_FLOAT_IDENTITIES_H

#include <cstdint>

// The inputs are taken in blocks of kBlockInputs consecutive bit patterns, block b starting at
// b * kBlockStride * kBlockInputs: a stride of 1 tries all 2^32 floats. Under an emulator a build
// may try a fixed spread of blocks instead (ORBELLE_IDENTITY_BLOCK_STRIDE, set by CMake).
const int kBlockInputs = 16;
#if defined(ORBELLE_IDENTITY_BLOCK_STRIDE)
const std::uint64_t kBlockStride = ORBELLE_IDENTITY_BLOCK_STRIDE;
#else
const std::uint64_t kBlockStride = 1;
#endif
const std::uint64_t kBlockCount = ((std::uint64_t(1) << 32) / kBlockInputs + kBlockStride - 1) / kBlockStride;

// The inputs of [firstBlock, endBlock) on which the two sides differ, NaN matching any NaN: how
// many, and the first of them with what each side gave.
struct Mismatches
{
    std::uint64_t count = 0;
    std::uint32_t firstInput = 0;
    float inFloat = 0.0f, throughDouble = 0.0f;
};

using TryBlocks = Mismatches (*)(std::uint64_t firstBlock, std::uint64_t endBlock);

// One instruction set's forms of the two identities.
struct IdentityForms
{
    const char* name;
    bool supported;
    TryBlocks root, innerScale;
};

#if defined(__x86_64__) || defined(__i386__)
// Each kernel's forms of the two identities; the AVX2 and AVX-512 ones only for a CPU that has
// them, since their files are compiled for it.
Mismatches tryRootSse2(std::uint64_t firstBlock, std::uint64_t endBlock);
Mismatches tryInnerScaleSse2(std::uint64_t firstBlock, std::uint64_t endBlock);
Mismatches tryRootAvx2(std::uint64_t firstBlock, std::uint64_t endBlock);
Mismatches tryInnerScaleAvx2(std::uint64_t firstBlock, std::uint64_t endBlock);
Mismatches tryRootAvx512(std::uint64_t firstBlock, std::uint64_t endBlock);
Mismatches tryInnerScaleAvx512(std::uint64_t firstBlock, std::uint64_t endBlock);
#endif

#endif
