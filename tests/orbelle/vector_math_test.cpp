/*
 * Checks the vector arithmetic of noise.h to the last bit: sums, dot products, lengths and
 * normalised vectors are compared as float bit patterns, with no tolerance. The function tests
 * walk tables of named cases, and SCOPED_TRACE adds the case's name to a failure. Because the
 * expected bits pin the order and precision of the steps, a regrouped sum or a fused multiply-add
 * can fail here even where its result lies closer to the exact one.
 */
#include "noise.h"

#include "float_bits.h"

#include <cstddef>
#include <limits>

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The size and offsets are checked at compile time, so padding or a reordered member stops the
// build. The run-time check then shows that the constructor puts its arguments into x, y and z in
// that order.
TEST(Vec3Test, IsThreePackedFloatsForGl)
{
    static_assert(sizeof(vec3) == 3 * sizeof(float), "glVertex3fv reads three consecutive floats");
    static_assert(offsetof(vec3, y) == sizeof(float) && offsetof(vec3, z) == 2 * sizeof(float), "x, y, z order");
    const vec3 v(1.0f, 2.0f, 3.0f);
    expectBits(v, {0x3F800000, 0x40000000, 0x40400000});
}

// Neighbouring floats near 1e8 are 8 apart, so 1e8 + 1 rounds back to 1e8 (0x4CBEBC20). The
// signed-zero row needs the comparison by bits, since == takes -0 and +0 for equal.
TEST(AddTest, SumsComponentwiseInFloat)
{
    struct Case
    {
        const char* name;
        vec3 a, b;
        Bits3 expected;
    };
    const Case cases[] = {
        {"small integers", {1, 2, 3}, {4, 5, 6}, {0x40A00000, 0x40E00000, 0x41100000}},
        {"1 is lost beside 1e8 in float", {1e8f, 1, 0}, {1, 1e8f, 0}, {0x4CBEBC20, 0x4CBEBC20, 0}},
        {"-0 + -0 stays -0, -0 + +0 is +0", {-0.0f, -0.0f, 0}, {-0.0f, 0.0f, 0}, {0x80000000, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectBits(Add(c.a, c.b), c.expected);
        // Swapping the operands must not change a bit.
        expectBits(Add(c.b, c.a), c.expected);
    }
}

TEST(DotProductTest, AddsXAndYProductsBeforeZ)
{
    struct Case
    {
        const char* name;
        vec3 a, b;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"small integers", {1, 2, 3}, {4, 5, 6}, 0x42000000},  // 32
        // 1e8 - 1e8 cancels first; (y + z) first would lose the 1 and give 0.
        {"x and y cancel before z is added", {10000, 10000, 1}, {10000, -10000, 1}, 0x3F800000},
        // Fusing either product into its sum, in any of the ways a compiler may, changes the last bit.
        {"every product rounded on its own", {3.3f, -0.9f, -0.9f}, {3.3f, -0.9f, -0.9f}, 0x414828F4},
        {"every product rounded on its own", {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, 0x3E0F5C2A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hasBits(DotProduct(c.a, c.b), c.expected));
    }
}

// The squares are summed in float range: 1e20 squared is 1e40, above the largest float of about
// 3.4e38, so the expected length is +infinity (0x7F800000) although 1e20 itself fits.
TEST(LengthTest, IsTheCorrectlyRoundedRoot)
{
    struct Case
    {
        const char* name;
        vec3 v;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"3-4-5", {3, 4, 0}, 0x40A00000},
        {"sqrt 3", {1, 1, 1}, 0x3FDDB3D7},
        {"sqrt 50", {5, 5, 0}, 0x40E24630},
        {"inexact squares", {0.1f, 0.2f, 0.3f}, 0x3EBF92A8},
        {"inexact squares", {3.3f, -0.9f, -0.9f}, 0x40625D59},
        {"zero", {0, 0, 0}, 0},
        {"squares overflow", {1e20f, 0, 0}, 0x7F800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hasBits(Length(c.v), c.expected));
    }
}

struct NormalizeCase
{
    const char* name;
    vec3 in;
    Bits3 expected;
};

// Normalize gets a named copy, and that copy is compared with the input afterwards, so a version
// that wrote its result through the parameter would fail even if it returned the right vector.
void expectNormalizes(const NormalizeCase& c)
{
    SCOPED_TRACE(c.name);
    const vec3 original = c.in;
    vec3 argument = c.in;
    expectBits(Normalize(argument), c.expected);
    expectBits(argument, {bitsOf(original.x), bitsOf(original.y), bitsOf(original.z)});
}

TEST(NormalizeTest, MultipliesByOneFloatReciprocal)
{
    const NormalizeCase cases[] = {
        {"3-4-5", {3, 4, 0}, {0x3F19999A, 0x3F4CCCCD, 0}},
        // 5 * (1 / 7.071068) lands one ulp above the quotient 5 / 7.071068 (0x3F3504F3).
        {"reciprocal, not division", {5, 5, 0}, {0x3F3504F4, 0x3F3504F4, 0}},
        {"diagonal", {1, 1, 1}, {0x3F13CD3A, 0x3F13CD3A, 0x3F13CD3A}},
        {"inexact squares", {0.1f, 0.2f, 0.3f}, {0x3E88D677, 0x3F08D677, 0x3F4D41B2}},
        {"unit axis stays exact", {0, -1, 0}, {0, 0xBF800000, 0}},
        {"one ulp off unit length", {0, 0.70710677f, 0.70710677f}, {0, 0x3F3504F4, 0x3F3504F4}},
        // The squares are subnormal; a process that flushes them to zero would return the input.
        {"subnormal squares count", {3e-20f, -4e-20f, 0}, {0x3F19999A, 0xBF4CCCCE, 0}},
        // Summing the squares in another grouping, fused or in double, taking a division or an
        // unrounded reciprocal: each changes at least one component (the length is 0x413E2182).
        {"every step in its order and precision", {-9.6f, -5.1f, -4.8f}, {0xBF4ED037, 0xBEDBBD39, 0xBECED037}},
    };
    for (const NormalizeCase& c : cases)
        expectNormalizes(c);
}

// Only a length equal to 0 takes the early way out. For {1e-23, 0, 0} the square, 1e-46, rounds to
// 0 in float, so the input comes back as it was; without that exit 1 / 0 would give infinity and
// the zero components would turn into NaN. A NaN length does not equal 0, so the multiplication
// goes ahead and spoils all three components.
TEST(NormalizeTest, DegenerateInputs)
{
    const NormalizeCase cases[] = {
        {"zero length is returned unchanged", {0, 0, 0}, {0, 0, 0}},
        {"negative zeros keep their signs", {-0.0f, -0.0f, -0.0f}, {0x80000000, 0x80000000, 0x80000000}},
        {"squares underflow to a length of exactly 0", {1e-23f, 0, 0}, {bitsOf(1e-23f), 0, 0}},
        {"squares overflow: infinite length, reciprocal 0", {1e20f, 0, 0}, {0, 0, 0}},
        {"infinite component: inf * 0 is NaN", {kInf, 0, 0}, {kAnyNaN, 0, 0}},
        {"NaN length is not guarded", {kNaN, 1, 0}, {kAnyNaN, kAnyNaN, kAnyNaN}},
    };
    for (const NormalizeCase& c : cases)
        expectNormalizes(c);
}

}  // namespace
