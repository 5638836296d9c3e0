#include "noise.h"

#include "float_bits.h"

namespace {

struct Coordinates
{
    float x, y, z;
};

TEST(PerlinNoiseTest, SumsXAndYTermsThenZThenTheConstant)
{
    struct Case
    {
        const char* name;
        Coordinates at;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"the constant term alone", {0, 0, 0}, 0x3EDC28F6},  // 0.43
        {"x weight", {1, 0, 0}, 0x3F0F5C29},                 // 0.56
        {"y weight", {0, 1, 0}, 0x3F28F5C3},                 // 0.66
        {"z weight", {0, 0, 1}, 0x3F428F5C},                 // 0.76
        // One rounding of the exact sum would give 1.12 (0x3F8F5C29).
        {"every step rounded", {1, 1, 1}, 0x3F8F5C2A},
        // y + z first gives 0xBFD9999A; (x + y) + (z + constant) gives 0xBFD99999.
        {"grouping of the sums", {-5, -5, -1}, 0xBFD99998},
        // Fusing a product into the sum before it, in any of the ways a compiler may, changes the last bit.
        {"every product rounded on its own", {3.3f, -5, 3.3f}, 0x3F4C49BB},
        // Every other order of the three arguments gives another value.
        {"each weight on its own argument", {1, 2, 3}, 0x4000A3D7},
        {"exact zero", {1, -1, -1}, 0},
        {"exact zero", {0, 1, -2}, 0},
        {"exact zero", {2, -3, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hasBits(perlinNoise(c.at.x, c.at.y, c.at.z), c.expected));
    }
}

TEST(PerlinNoise3Test, DividesOneValueByThreeConstants)
{
    struct Case
    {
        const char* name;
        Coordinates at;
        std::uint32_t x, y, z;
    };
    const Case cases[] = {
        {"origin", {0, 0, 0}, 0x400133AE, 0x405FBD66, 0x404EEAD4},
        // n = 0.9000001; multiplying by a reciprocal of 0.133 would give z = 0x40D88A98.
        {"true division", {-5, 2, 2}, 0x40873617, 0x40EA2578, 0x40D88A97},
        // perlinNoise gets the three arguments in their own order: any other order changes all three.
        {"arguments passed on in order", {1, 2, 3}, 0x4116FC65, 0x4182BB51, 0x4171CDF4},
        // n = 0xBC63BD00 only from perlinNoise's own order: any other grouping, fusing or wider
        // intermediate gives another n and so three other quotients.
        {"perlinNoise's order", {-0.36f, -0.55f, -0.82f}, 0xBD85A634, 0xBDE770FB, 0xBDD60A2C},
        {"zero noise", {1, -1, -1}, 0, 0, 0},
        {"zero noise", {0, 1, -2}, 0, 0, 0},
        {"zero noise", {2, -3, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vec3 v = perlinNoise3(c.at.x, c.at.y, c.at.z);
        EXPECT_TRUE(hasBits(v.x, c.x)) << "x";
        EXPECT_TRUE(hasBits(v.y, c.y)) << "y";
        EXPECT_TRUE(hasBits(v.z, c.z)) << "z";
    }
}

}  // namespace
