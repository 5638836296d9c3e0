#include "PhongTriangle.h"

#include "float_bits.h"

#include <cmath>

namespace {

const std::uint32_t kHalfRoot2 = 0x3F3504F3;  // 0.70710677, the float nearest sqrt(1/2)
const float kInf = INFINITY;

struct NormalizeCase
{
    const char* name;
    vec3 in;
    Bits3 expected;
};

void expectNormalizes(const NormalizeCase& c)
{
    SCOPED_TRACE(c.name);
    vec3 v = c.in;
    v.normalize();
    expectBits(v, c.expected);
}

TEST(Vec3NormalizeTest, ScalesByOneFloatReciprocal)
{
    const NormalizeCase cases[] = {
        {"normal at corner 0", {-0.5f, -0.5f, 0}, {kHalfRoot2 | 0x80000000u, kHalfRoot2 | 0x80000000u, 0}},
        {"normal at corner 1", {0, 1, 0}, {0, 0x3F800000, 0}},
        {"normal at corner 2", {0.5f, -0.5f, 0}, {kHalfRoot2, kHalfRoot2 | 0x80000000u, 0}},
        {"3-4-5", {3, 4, 0}, {0x3F19999A, 0x3F4CCCCD, 0}},
        {"negative axis stays exact", {0, 0, -1}, {0, 0, 0xBF800000}},
        // The reciprocal 1/sqrt(50) rounds to float before the multiply; a division would give 0x3F3504F3.
        {"one reciprocal, not three divisions", {5, 5, 0}, {0x3F3504F4, 0x3F3504F4, 0}},
        // The squares are subnormal; a process that flushes them to zero would give infinities.
        {"subnormal squares count", {3e-20f, -4e-20f, 0}, {0x3F19999B, 0xBF4CCCCF, 0}},
        {"every square rounded on its own", {3.3f, -0.9f, -0.9f}, {0x3F6ED99A, 0xBE824825, 0xBE824825}},
        // Fusing the squares into the sum moves the reciprocal off 0x403B2F8B.
        {"every square rounded on its own", {0.12f, -0.2f, 0.25f}, {0x3EB3B2C3, 0xBF15BFA3, 0x3F3B2F8B}},
        // Any other grouping or fusing of the squares, a double sum, a float root or reciprocal, a
        // division by the length or an unrounded reciprocal each change at least one component.
        {"every step in its order and precision", {-0.75f, 0.95f, -2.1f}, {0xBE9E6D23, 0x3EC8AC60, 0xBF5DCBFD}},
    };
    for (const NormalizeCase& c : cases)
        expectNormalizes(c);
}

TEST(Vec3NormalizeTest, DegenerateInputsFollowIeeeArithmetic)
{
    const NormalizeCase cases[] = {
        {"zero: 0 * infinity is NaN", {0, 0, 0}, {kAnyNaN, kAnyNaN, kAnyNaN}},
        {"squares underflow: the reciprocal is infinite", {1e-23f, -1e-23f, 0}, {0x7F800000, 0xFF800000, kAnyNaN}},
        {"sum overflows: the reciprocal is 0", {2e19f, -1.0f, -0.0f}, {0, 0x80000000, 0x80000000}},
        {"infinite component", {kInf, 1, 0}, {kAnyNaN, 0, 0}},
    };
    for (const NormalizeCase& c : cases)
        expectNormalizes(c);
}

TEST(LineEndCoordinateTest, RoundsProductThenSumToFloatThenTruncates)
{
    struct Case
    {
        const char* name;
        float start, direction;
        int expected;
    };
    const Case cases[] = {
        // The sketch's own normals: truncated, not rounded, and not each term truncated (65).
        {"normal at corner 0", 100, -0.70710677f, 64},
        {"normal at corner 1", 220, 1, 270},
        {"normal at corner 2", 250, 0.70710677f, 285},
        // 50 * direction rounds to -35.0000038; 100 plus that lies halfway between two floats and
        // rounds up to 65. The exact sum, in double or fused, stays below 65 and truncates to 64.
        {"the float sum rounds up to a whole pixel", 100, -0.70000011f, 65},
        {"toward zero, not down", 10, -0.51f, -15},  // -15.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineEndCoordinate(c.start, 50, c.direction), c.expected);
    }
}

TEST(PhongTriangleTest, NormalisingNormalsLeavesPositionsAlone)
{
    PhongTriangle triangle;
    const float values[3][3] = {{100, 100, 50}, {175, 220, 50}, {250, 100, 50}};
    for (int i = 0; i < 3; ++i) {
        triangle.positions[i] = {values[i][0], values[i][1], values[i][2]};
        triangle.normals[i] = {0.5f, -0.5f, 0};
    }
    for (vec3& normal : triangle.normals)
        normal.normalize();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bitsOf(triangle.positions[i].x), bitsOf(values[i][0]));
        EXPECT_EQ(bitsOf(triangle.positions[i].y), bitsOf(values[i][1]));
        EXPECT_EQ(bitsOf(triangle.positions[i].z), bitsOf(values[i][2]));
        EXPECT_TRUE(hasBits(triangle.normals[i].x, kHalfRoot2));
    }
    static_assert(sizeof(PhongTriangle) == 18 * sizeof(float), "eighteen consecutive floats");
}

}  // namespace
