#include "line_ends.h"
#include "noise.h"

#include "float_bits.h"
#include "reference_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// A path as test names and messages show it (and ctest's names stay the same from run to run).
void PrintTo(const LineEndsPath& path, std::ostream* out)
{
    *out << path.name;
}

namespace {

// The bits of v, any NaN for a NaN component.
Bits3 bitsOrAnyNaN(const vec3& v)
{
    return {std::isnan(v.x) ? kAnyNaN : bitsOf(v.x), std::isnan(v.y) ? kAnyNaN : bitsOf(v.y),
            std::isnan(v.z) ? kAnyNaN : bitsOf(v.z)};
}

std::string describe(const vec3& outer, const vec3& inner)
{
    return "outer " + hexBits(outer.x, outer.y, outer.z) + ", inner " + hexBits(inner.x, inner.y, inner.z);
}

// Whether the written points (outer, inner, outer, ...) are the lines of the reference rows (slot,
// outer x y z, inner x y z; 7FC00000 stands for any NaN), in order; names the first few that differ.
::testing::AssertionResult areReferenceLines(const vec3* points, int written, const std::vector<ReferenceRow>& rows)
{
    if (written != int(2 * rows.size()))
        return ::testing::AssertionFailure() << "wrote " << written << " points, expected " << 2 * rows.size();
    const size_t shown = 5;
    size_t mismatches = 0;
    std::ostringstream report;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::uint32_t>& b = rows[i].bits;
        const vec3& outer = points[2 * i];
        const vec3& inner = points[2 * i + 1];
        if (matchesBits(outer.x, outer.y, outer.z, {b[0], b[1], b[2]}) &&
            matchesBits(inner.x, inner.y, inner.z, {b[3], b[4], b[5]}))
            continue;
        if (++mismatches > shown)
            continue;
        report << "\n  line " << i << " (slot " << rows[i].slot << "): expected outer "
               << hexBits({b[0], b[1], b[2]}) << ", inner " << hexBits({b[3], b[4], b[5]}) << "\n      wrote    "
               << describe(outer, inner);
    }
    if (mismatches == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches << " of " << rows.size() << " lines differ; the first:"
                                         << report.str();
}

// Whether the written points are the one line (outer, inner) of a slot, or none when it has none.
::testing::AssertionResult isTheLine(const vec3* points, int written, bool hasLine, const vec3& outer, const vec3& inner)
{
    if (written != (hasLine ? 2 : 0))
        return ::testing::AssertionFailure() << "wrote " << written << " points, expected " << (hasLine ? 2 : 0);
    if (!hasLine)
        return ::testing::AssertionSuccess();
    const vec3& o = points[0];
    const vec3& i = points[1];
    if (matchesBits(o.x, o.y, o.z, bitsOrAnyNaN(outer)) && matchesBits(i.x, i.y, i.z, bitsOrAnyNaN(inner)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "wrote " << describe(o, i) << "\n expected " << describe(outer, inner);
}

// The rows of the slots first to first + count - 1.
std::vector<ReferenceRow> rowsIn(const std::vector<ReferenceRow>& rows, int first, int count)
{
    std::vector<ReferenceRow> inRange;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(inRange),
                 [&](const ReferenceRow& row) { return row.slot >= first && row.slot < first + count; });
    return inRange;
}

// Every exactness test of lineEnds runs once for each path this build has: the one-slot reference
// and each lane kernel. A kernel this CPU cannot run is skipped, and says so.
class LineEndsPathTest : public ::testing::TestWithParam<LineEndsPath>
{
protected:
    void SetUp() override
    {
        if (!GetParam().supported)
            GTEST_SKIP() << "this CPU cannot run the " << GetParam().name << " kernel";
    }

    int lineEndsOfPath(const vec3* slots, int count, vec3* points) const
    {
        return GetParam().function(slots, count, points);
    }
};

// A range of the built table, at any start and of any length, gives the reference points of
// the filled slots in it, and writes nothing past the 2 * count points it may use.
TEST_P(LineEndsPathTest, AnyRangeOfTheTableGivesTheReferencePoints)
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
        const int written = lineEndsOfPath(normalTable + r.first, r.count, points.data());
        EXPECT_TRUE(areReferenceLines(points.data(), written, rowsIn(reference, r.first, r.count)));
        expectBits(points[2 * r.count], {bitsOf(guard.x), bitsOf(guard.y), bitsOf(guard.z)});
    }
}

// Whole tables in the batches a paint might take them in give the reference points of every
// non-zero slot. The mixed table puts slots to draw on both sides of block boundaries of many
// sizes, beside signed zeros, NaNs, values too small to normalise and values that normalise to zero.
TEST_P(LineEndsPathTest, WholeTablesInBatchesGiveTheReferencePoints)
{
    std::vector<vec3> builtTable(normalTableSize);
    initNormalTable();
    buildNormalTable();
    std::copy(normalTable, normalTable + normalTableSize, builtTable.begin());
    std::vector<vec3> mixedTable(normalTableSize, vec3(0.0f, 0.0f, 0.0f));
    const std::vector<ReferenceRow> mixedSlots = readReference("mixed_table.txt", 3);
    ASSERT_FALSE(mixedSlots.empty());
    for (const ReferenceRow& row : mixedSlots)
        mixedTable[row.slot] = vec3(floatFromBits(row.bits[0]), floatFromBits(row.bits[1]), floatFromBits(row.bits[2]));
    const std::vector<ReferenceRow> builtLines = readReference("paint_vertices.txt", 6);
    const std::vector<ReferenceRow> mixedLines = readReference("mixed_paint_vertices.txt", 6);
    ASSERT_EQ(builtLines.size(), 2046u);
    ASSERT_FALSE(mixedLines.empty());

    struct Case
    {
        const char* name;
        const std::vector<vec3>& table;
        const std::vector<ReferenceRow>& lines;
        int batch;
    };
    const Case cases[] = {
        {"the built table in the paint's batches of 1,024", builtTable, builtLines, 1024},
        {"the built table at once", builtTable, builtLines, normalTableSize},
        {"the mixed table in the paint's batches of 1,024", mixedTable, mixedLines, 1024},
        {"the mixed table at once", mixedTable, mixedLines, normalTableSize},
        {"the mixed table in batches of 33, none a whole number of runs", mixedTable, mixedLines, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vec3> points(2 * normalTableSize);
        int written = 0;
        for (int first = 0; first < normalTableSize; first += c.batch) {
            const int count = std::min(c.batch, normalTableSize - first);
            written += lineEndsOfPath(c.table.data() + first, count, points.data() + written);
        }
        EXPECT_TRUE(areReferenceLines(points.data(), written, c.lines));
    }
}

// Degenerate slots, each at every place among zero slots, give what Normalize and the point
// formula give one slot at a time: the vector lanes must neither mix slots up nor differ at the edges.
TEST_P(LineEndsPathTest, DegenerateSlotsAnywhereFollowTheOneSlotFormula)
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
        // The first place that fails is enough to show a case's fault; the next case still runs.
        for (int place = 0; place < count; ++place) {
            std::vector<vec3> slots(count, vec3(0.0f, 0.0f, 0.0f));
            slots[place] = c.slot;
            std::vector<vec3> points(2 * count);
            const int written = lineEndsOfPath(slots.data(), count, points.data());
            const ::testing::AssertionResult line = isTheLine(points.data(), written, c.hasLine, outer, inner);
            EXPECT_TRUE(line) << "at slot " << place;
            if (!line)
                break;
        }
    }
}

// A test's name takes letters and digits alone: "one_slot" is "oneSlot" there.
std::string testNameOf(const ::testing::TestParamInfo<LineEndsPath>& path)
{
    std::string name;
    bool capital = false;
    for (const char* c = path.param.name; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            capital = true;
            continue;
        }
        name += capital ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        capital = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Paths, LineEndsPathTest, ::testing::ValuesIn(lineEndsPaths()), testNameOf);

std::vector<std::string> pathNames()
{
    std::vector<std::string> names;
    for (const LineEndsPath& path : lineEndsPaths())
        names.push_back(path.name);
    return names;
}

// A build for x86 has all three lane kernels, whatever its compiler flags; other CPUs run the reference.
TEST(LineEndsPathsTest, ThisBuildHasTheKernelsOfItsCpuFamily)
{
#if defined(__x86_64__) || defined(__i386__)
    const std::vector<std::string> expected = {"one_slot", "sse2", "avx2", "avx512"};
#else
    const std::vector<std::string> expected = {"one_slot"};
#endif
    EXPECT_EQ(pathNames(), expected);
    ASSERT_FALSE(lineEndsPaths().empty());
    EXPECT_TRUE(lineEndsPaths().front().supported) << "the reference runs on every CPU";
}

// lineEnds runs the widest kernel this CPU has, asked here of the CPU directly.
TEST(LineEndsPathsTest, LineEndsRunsTheWidestKernelThisCpuHas)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    const std::string expected = __builtin_cpu_supports("avx512f") ? "avx512"
                                 : __builtin_cpu_supports("avx2")  ? "avx2"
                                                                   : "sse2";
#else
    const std::string expected = "one_slot";
#endif
    EXPECT_EQ(chosenLineEndsPath().name, expected);
    EXPECT_TRUE(chosenLineEndsPath().supported);
}

}  // namespace
