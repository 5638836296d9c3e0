#include "line_ends.h"
#include "noise.h"

#include "float_bits.h"
#include "reference_data.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

void expectPoint(const vec3& actual, const vec3& expected)
{
    expectBits(actual, {std::isnan(expected.x) ? kAnyNaN : bitsOf(expected.x),
                        std::isnan(expected.y) ? kAnyNaN : bitsOf(expected.y),
                        std::isnan(expected.z) ? kAnyNaN : bitsOf(expected.z)});
}

// A range of the built table, at any start and of any length, gives the reference points of
// the filled slots in it, and writes nothing past the 2 * count points it may use.
TEST(LineEndsTest, AnyRangeOfTheTableGivesTheReferencePoints)
{
    const std::vector<ReferenceRow> reference = readReference("paint_vertices.txt", 6);
    ASSERT_EQ(reference.size(), 2046u);
    initNormalTable();
    buildNormalTable();

    struct Range
    {
        int first, count;
    };
    const Range ranges[] = {{0, normalTableSize}, {0, 1}, {1, 30}, {5, 3}, {6, 2}, {7, 100},
                            {29, 7}, {31, 1025}, {2047, 2}, {65535, 1}};
    for (const Range& r : ranges) {
        SCOPED_TRACE("slots " + std::to_string(r.first) + " to " + std::to_string(r.first + r.count - 1));
        const vec3 guard(1234.5f, 1234.5f, 1234.5f);
        std::vector<vec3> points(2 * r.count + 1, guard);
        const int written = lineEnds(normalTable + r.first, r.count, points.data());
        std::vector<const ReferenceRow*> expected;
        for (const ReferenceRow& row : reference)
            if (row.slot >= r.first && row.slot < r.first + r.count)
                expected.push_back(&row);
        ASSERT_EQ(written, int(2 * expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("slot " + std::to_string(expected[i]->slot));
            const std::vector<std::uint32_t>& bits = expected[i]->bits;
            expectBits(points[2 * i], {bits[0], bits[1], bits[2]});
            expectBits(points[2 * i + 1], {bits[3], bits[4], bits[5]});
        }
        expectBits(points[2 * r.count], {bitsOf(guard.x), bitsOf(guard.y), bitsOf(guard.z)});
    }
}

// Degenerate slots, each at every place among zero slots, give what Normalize and the point
// formula give one slot at a time: the vector lanes must neither mix slots up nor differ at the edges.
TEST(LineEndsTest, DegenerateSlotsAnywhereFollowTheOneSlotFormula)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        vec3 slot;
        bool hasLine;
    };
    const Case cases[] = {
        {"negative zeros compare equal to zero", {-0.0f, -0.0f, -0.0f}, false},
        {"a length that overflows scales to zero", {3e38f, 3e38f, 0.0f}, false},
        {"a subnormal has length 0 and is drawn unchanged", {1e-40f, 0.0f, -1e-45f}, true},
        {"NaN counts as non-zero", {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}, true},
        {"infinity times a zero reciprocal is NaN", {0.0f, -inf, 0.0f}, true},
        {"an ordinary direction", {0.25f, -3.0f, 7.5f}, true},
    };
    const int count = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vec3 n = Normalize(c.slot);
        vec3 outer(n.x * 100.0f, n.y * 100.0f, n.z * 100.0f);
        vec3 inner(static_cast<float>(outer.x * 0.8), static_cast<float>(outer.y * 0.8),
                   static_cast<float>(outer.z * 0.8));
        outer.z += 40.0f;
        inner.z += 40.0f;
        for (int place = 0; place < count; ++place) {
            SCOPED_TRACE("at slot " + std::to_string(place));
            std::vector<vec3> slots(count, vec3(0.0f, 0.0f, 0.0f));
            slots[place] = c.slot;
            std::vector<vec3> points(2 * count);
            const int written = lineEnds(slots.data(), count, points.data());
            ASSERT_EQ(written, c.hasLine ? 2 : 0);
            if (c.hasLine) {
                expectPoint(points[0], outer);
                expectPoint(points[1], inner);
            }
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
