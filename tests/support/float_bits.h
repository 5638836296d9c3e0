#ifndef TESTS_FLOAT_BITS_H
#define TESTS_FLOAT_BITS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Expected results are written as bit patterns, so a test never depends on the arithmetic it checks.
inline std::uint32_t bitsOf(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline std::uint64_t bitsOf(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

inline float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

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

// The bit patterns of a vector's x, y and z.
struct Bits3
{
    std::uint32_t x, y, z;
};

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

// "x y z" as eight hex digits each, for a failure message.
inline std::string hexBits(float x, float y, float z)
{
    char text[32];
    std::snprintf(text, sizeof text, "%08X %08X %08X", static_cast<unsigned>(bitsOf(x)),
                  static_cast<unsigned>(bitsOf(y)), static_cast<unsigned>(bitsOf(z)));
    return text;
}

inline std::string hexBits(Bits3 b)
{
    return hexBits(floatFromBits(b.x), floatFromBits(b.y), floatFromBits(b.z));
}

#endif
