/*
 * Checks how many logical pixels fit within a number of device pixels at a given ratio, and which
 * ratios can be used for that at all. Ordinary ratios are checked twice, against the expected
 * count and by scaling the count back up; degenerate inputs are checked against the expected count
 * alone.
 */
#include "logical_pixels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

struct RatioCase
{
    const char* name;
    int devicePixels;
    double ratio;
    int logical;
};

// The logical size, times the ratio and rounded as Qt rounds a device size, stays within the limit.
const RatioCase kRatios[] = {
    {"one", 16384, 1.0, 16384},
    {"two", 16384, 2.0, 8192},
    {"one and a half, rounded down", 16384, 1.5, 10922},
    {"one and a quarter", 16384, 1.25, 13107},
    {"an odd limit at two", 16383, 2.0, 8191},
    {"a pixel at two leaves none", 1, 2.0, 0},
    {"the largest int at one", INT_MAX, 1.0, INT_MAX},
    {"a fraction", 4096, 0.25, 16384},
    {"a ratio just above the limit", 16384, 16384.5, 0},
};

// Inputs that leave no quotient to take, each with the answer the callers rely on.
struct DegenerateCase
{
    const char* reason;
    int devicePixels;
    double ratio;
    int logical;
};

const double kInfinity = std::numeric_limits<double>::infinity();

// Converting a double beyond int's range to int is undefined, so the quotient must be held to
// INT_MAX first: INT_MAX / 0.5 is about 4.29e9. NaN compares false with everything, so a test for
// ratio <= 0 would let it through.
const DegenerateCase kDegenerate[] = {
    {"a zero ratio has no pixel to give", 4096, 0.0, 0},
    {"nor has a negative zero", 4096, -0.0, 0},
    {"nor has a negative ratio", 4096, -2.0, 0},
    {"nor has NaN", 4096, std::nan(""), 0},
    {"nor has an infinite ratio", INT_MAX, kInfinity, 0},
    {"nor has a negative infinite one", INT_MAX, -kInfinity, 0},
    {"twice INT_MAX does not fit an int, and stops at INT_MAX", INT_MAX, 0.5, INT_MAX},
    {"the least positive ratio makes the quotient infinite, held to INT_MAX", 1,
     std::numeric_limits<double>::denorm_min(), INT_MAX},
    {"no device pixels hold no logical one", 0, 1.0, 0},
    {"a negative count of device pixels holds none", -5, 2.0, 0},
};

TEST(LogicalPixelsWithinTest, TheMostLogicalPixelsThatFit)
{
    for (const RatioCase& c : kRatios) {
        SCOPED_TRACE(c.name);
        const int logical = logicalPixelsWithin(c.devicePixels, c.ratio);
        EXPECT_EQ(logical, c.logical);
        // 13107 at 1.25 is 16383.75, which rounds to 16384, just the limit. One more than 10922 at
        // 1.5 would be 16384.5, which rounds to 16385 and no longer fits.
        EXPECT_LE(std::lround(logical * c.ratio), c.devicePixels);
    }
}

TEST(LogicalPixelsWithinTest, DegenerateInputs)
{
    for (const DegenerateCase& c : kDegenerate) {
        SCOPED_TRACE(c.reason);
        // Not scaled back up as above: 0 times an infinite ratio is NaN, which lround cannot turn
        // into a number to compare.
        EXPECT_EQ(logicalPixelsWithin(c.devicePixels, c.ratio), c.logical);
    }
}

struct UsableCase
{
    const char* name;
    double ratio;
    bool usable;
};

// The one rule of both callers: the window scale's check names these, the viewer's hold never meets them.
TEST(IsUsableDevicePixelRatioTest, OnlyAPositiveFiniteNumber)
{
    // Both ends of the positive range count as usable, although 1 divided by denorm_min overflows
    // to infinity: the rule looks at the ratio alone, and holding the quotient is left to
    // logicalPixelsWithin.
    const UsableCase cases[] = {
        {"one", 1.0, true},
        {"a fraction", 0.25, true},
        {"the least positive number", std::numeric_limits<double>::denorm_min(), true},
        {"the largest finite number", std::numeric_limits<double>::max(), true},
        {"zero", 0.0, false},
        {"negative zero", -0.0, false},
        {"negative", -1.0, false},
        {"NaN", std::nan(""), false},
        {"infinite", kInfinity, false},
        {"negative infinite", -kInfinity, false},
    };
    for (const UsableCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isUsableDevicePixelRatio(c.ratio), c.usable);
    }
}

}  // namespace
