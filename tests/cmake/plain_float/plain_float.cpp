// plain_float REPORT: works out a few results that fast-math, contraction or wider intermediates
// would change, each from inputs the compiler cannot see, and writes one line per result into
// REPORT: "NAME exact", or "NAME differs: 0x... where plain IEEE single precision gives 0x...".
// A last line says whether the compiler had fused multiply-adds to contract into.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

std::uint32_t bitsOf(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Read through a volatile, so that nothing is folded at compile time.
float input(std::uint32_t bits)
{
    volatile float f = floatFromBits(bits);
    return f;
}

struct Result
{
    const char* name;
    float value;
    std::uint32_t expected;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_float REPORT\n");
        return 2;
    }
    const float a = input(0x3F800800);        // 1 + 2^-12
    const float aSquared = input(0x3F801000); // 1 + 2^-11: a * a rounded to float
    const float one = input(0x3F800000);
    const float big = input(0x4B800000);      // 2^24
    const float three = input(0x40400000);
    const float nan = input(0x7FC00000);
    const float negativeZero = input(0x80000000);
    const float smallestNormal = input(0x00800000);  // 2^-126
    const float half = input(0x3F000000);

    const Result results[] = {
        // Rounded, a * a is 1 + 2^-11 and the difference 0; fused, it is the rounding error 2^-24.
        {"multiply-then-subtract", a * a - aSquared, 0x00000000},
        // 1 + 2^24 rounds to 2^24; reassociated, the sum and difference cancel to 1.
        {"sum-then-difference", (one + big) - big, 0x00000000},
        // Three divisions by one divisor: with reciprocal math, products with 1/3 that round otherwise.
        {"five-thirds", (one + one + one + one + one) / three, 0x3FD55555},
        {"seven-thirds", (three + three + one) / three, 0x40155555},
        {"ten-thirds", (three + three + three + one) / three, 0x40555555},
        // Finite-math-only takes every NaN test as false.
        {"nan-is-nan", std::isnan(nan) ? 1.0f : 0.0f, 0x3F800000},
        // -0 + +0 is +0; without signed zeros, x + 0 is x.
        {"negative-zero-plus-zero", negativeZero + 0.0f, 0x00000000},
        // 2^-127 is subnormal; crtfastmath.o flushes it to zero for the whole process.
        {"subnormal-product", smallestNormal * half, 0x00400000},
    };

    std::FILE* report = std::fopen(argv[1], "w");
    if (!report)
        return 1;
    for (const Result& r : results) {
        if (bitsOf(r.value) == r.expected)
            std::fprintf(report, "%s exact\n", r.name);
        else
            std::fprintf(report, "%s differs: 0x%08X where plain IEEE single precision gives 0x%08X\n", r.name,
                         static_cast<unsigned>(bitsOf(r.value)), static_cast<unsigned>(r.expected));
    }
#if defined(__FP_FAST_FMAF) || defined(__FP_FAST_FMA)
    std::fprintf(report, "fused multiply-add: yes\n");
#else
    std::fprintf(report, "fused multiply-add: no\n");
#endif
    std::fprintf(report, "FLT_EVAL_METHOD: %d\n", static_cast<int>(FLT_EVAL_METHOD));
    return std::fclose(report) == 0 ? 0 : 1;
}
