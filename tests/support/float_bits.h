#ifndef TESTS_FLOAT_BITS_H
#define TESTS_FLOAT_BITS_H

#include "bit_patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

// Stands for "any NaN" in an expectation; the payload of a NaN is not specified.
constexpr std::uint32_t kAnyNaN = 0x7FC00000u;

inline ::testing::AssertionResult hasBits(float actual, std::uint32_t expected)
{
    if (expected == kAnyNaN ? std::isnan(actual) : bitsOf(actual) == expected)
        return ::testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "is %.9g (0x%08X), expected 0x%08X", static_cast<double>(actual),
                  static_cast<unsigned>(bitsOf(actual)), static_cast<unsigned>(expected));
    return ::testing::AssertionFailure() << text;
}

// Checks each component of any three-float vector against its pattern (kAnyNaN: any NaN).
template <typename Vector>
void expectBits(const Vector& v, Bits3 expected)
{
    EXPECT_TRUE(hasBits(v.x, expected.x)) << "x";
    EXPECT_TRUE(hasBits(v.y, expected.y)) << "y";
    EXPECT_TRUE(hasBits(v.z, expected.z)) << "z";
}

// Whether three floats match their patterns (kAnyNaN: any NaN).
inline bool matchesBits(float x, float y, float z, Bits3 expected)
{
    return hasBits(x, expected.x) && hasBits(y, expected.y) && hasBits(z, expected.z);
}

#endif
