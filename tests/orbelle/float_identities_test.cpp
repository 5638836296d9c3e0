// The two float identities that the lane kernels of lineEnds rely on (orbelle/line_ends_lanes.h),
// tried on every float input in every form a kernel computes them in, the range shared by threads.
#include "float_identities.h"
#include "line_ends.h"

#include "float_bits.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#if !defined(__x86_64__) && !defined(__i386__)
#include "float_identities_lanes.h"
#endif

namespace {

#if !defined(__x86_64__) && !defined(__i386__)
typedef float Floats __attribute__((vector_size(16)));
typedef std::int32_t Ints __attribute__((vector_size(16)));

// f in each lane.
template <class F>
Floats eachLane(Floats v, F f)
{
    for (int i = 0; i < 4; ++i)
        v[i] = f(v[i]);
    return v;
}

Mismatches tryRootInFloat(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryBlocksOf<Floats, Ints>(
        firstBlock, endBlock, [](Floats v) { return eachLane(v, [](float d) { return std::sqrt(d); }); },
        [](Floats v) { return eachLane(v, [](float d) { return static_cast<float>(std::sqrt(static_cast<double>(d))); }); });
}

Mismatches tryInnerScaleInFloat(std::uint64_t firstBlock, std::uint64_t endBlock)
{
    return tryBlocksOf<Floats, Ints>(
        firstBlock, endBlock, [](Floats v) { return v / 1.25f; },
        [](Floats v) { return eachLane(v, [](float o) { return static_cast<float>(static_cast<double>(o) * lineInnerScale); }); });
}
#endif

// The CPUs this process may run on: its threads share the inputs.
int usableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

// try over all blocks, each thread taking one contiguous share. A spread for an emulator is tried
// in this thread: qemu-i386 7.2 hangs in the first pthread_create of this test.
Mismatches tryAllBlocks(TryBlocks tryBlocks)
{
    if (kBlockStride != 1)
        return tryBlocks(0, kBlockCount);
    const int threadCount = usableCpus();
    std::vector<Mismatches> found(threadCount);
    std::vector<std::thread> threads;
    const std::uint64_t share = (kBlockCount + threadCount - 1) / threadCount;
    for (int t = 0; t < threadCount; ++t) {
        const std::uint64_t first = std::min(kBlockCount, t * share), end = std::min(kBlockCount, first + share);
        threads.emplace_back([&found, t, first, end, tryBlocks] { found[t] = tryBlocks(first, end); });
    }
    for (std::thread& thread : threads)
        thread.join();
    Mismatches all;
    for (const Mismatches& m : found) {
        if (all.count == 0 && m.count != 0)
            all = m;
        else
            all.count += m.count;
    }
    return all;
}

std::string describe(const Mismatches& m)
{
    char text[160];
    std::snprintf(text, sizeof text, "%llu inputs differ, the first 0x%08X: in float 0x%08X, through double 0x%08X",
                  static_cast<unsigned long long>(m.count), static_cast<unsigned>(m.firstInput),
                  static_cast<unsigned>(bitsOf(m.inFloat)), static_cast<unsigned>(bitsOf(m.throughDouble)));
    return text;
}

std::vector<IdentityForms> formsToTry()
{
    std::vector<IdentityForms> forms;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    forms.push_back({"sse2", true, tryRootSse2, tryInnerScaleSse2});
    forms.push_back({"avx2", __builtin_cpu_supports("avx2") != 0, tryRootAvx2, tryInnerScaleAvx2});
    forms.push_back({"avx512", __builtin_cpu_supports("avx512f") != 0, tryRootAvx512, tryInnerScaleAvx512});
#else
    forms.push_back({"float and double", true, tryRootInFloat, tryInnerScaleInFloat});
#endif
    if (kBlockStride != 1)
        std::printf("under an emulator: trying one block of %d inputs in every %llu, %llu inputs of 2^32\n",
                    kBlockInputs, static_cast<unsigned long long>(kBlockStride),
                    static_cast<unsigned long long>(kBlockCount * kBlockInputs));
    return forms;
}

void expectIdentityHolds(TryBlocks IdentityForms::*identity)
{
    for (const IdentityForms& forms : formsToTry()) {
        SCOPED_TRACE(forms.name);
        if (!forms.supported) {
            std::printf("this CPU cannot run the %s forms\n", forms.name);
            continue;
        }
        const Mismatches m = tryAllBlocks(forms.*identity);
        EXPECT_EQ(m.count, 0u) << describe(m);
    }
}

// Length's root, float(sqrt(double(d))), is the float root of d.
TEST(FloatIdentities, FloatRootIsTheDoubleRootRounded)
{
    expectIdentityHolds(&IdentityForms::root);
}

// The inner point's scale, float(double(o) * 0.8), is the float quotient o / 1.25.
TEST(FloatIdentities, DivisionBy1_25IsTheScaleBy0_8InDouble)
{
    expectIdentityHolds(&IdentityForms::innerScale);
}

}  // namespace
