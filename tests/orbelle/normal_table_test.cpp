#include "noise.h"

#include "float_bits.h"
#include "memory_write_tracer.h"
#include "reference_data.h"
#include "table_bits.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

const std::uint32_t kHalfRoot2 = 0x3F3504F3;  // 0.70710677, 1/sqrt(2) rounded to float
const std::uint32_t kNegHalfRoot2 = 0xBF3504F3;

Bits3 slotBits(int slot)
{
    return bits3Of(normalTable[slot]);
}

bool isEmpty(int slot)
{
    return slotBits(slot) == Bits3{0, 0, 0};
}

// 0 for a face or seed slot, else the highest level whose digit is non-zero; -1 if any digit is 4-7.
int highestDigitField(int slot)
{
    int highest = 0;
    for (int level = 1; level <= 4; ++level) {
        const int digit = (slot >> (3 * level)) & 7;
        if (digit > 3)
            return -1;
        if (digit != 0)
            highest = level;
    }
    return (slot >> 15) ? -1 : highest;
}

std::vector<Bits3> snapshot()
{
    std::vector<Bits3> all(normalTableSize);
    for (int i = 0; i < normalTableSize; ++i)
        all[i] = slotBits(i);
    return all;
}

void fillWith(float value)
{
    for (vec3& slot : normalTable)
        slot = vec3(value, value, value);
}

class NormalTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initNormalTable();
        buildNormalTable();
    }
};

TEST(InitNormalTableTest, ClearsEverySlotToPositiveZero)
{
    fillWith(-0.0f);
    normalTable[12345] = vec3(std::nanf(""), 1.0f, -1.0f);
    initNormalTable();
    for (int i = 0; i < normalTableSize; ++i)
        ASSERT_EQ(slotBits(i), (Bits3{0, 0, 0})) << "slot " << i;
}

TEST_F(NormalTableTest, FillsExactlyTheSeedsAndEveryWellFormedCode)
{
    int filled = 0;
    int highest = -1;
    std::array<int, 5> perField{};
    for (int i = 0; i < normalTableSize; ++i) {
        const int field = highestDigitField(i);
        const bool expected = i < 6 || field >= 1;
        EXPECT_EQ(!isEmpty(i), expected) << "slot " << i;
        if (!isEmpty(i)) {
            ++filled;
            highest = i;
            if (field >= 0)
                ++perField[field];
        }
    }
    EXPECT_EQ(filled, 2046);
    EXPECT_EQ(highest, 14047);
    EXPECT_EQ(perField, (std::array<int, 5>{6, 24, 96, 384, 1536}));
}

// The reference is worked out by a separate program in exact float32 steps; any contraction,
// reassociation or wider intermediate in the build changes hundreds of these slots.
TEST_F(NormalTableTest, EverySlotMatchesTheIndependentReferenceToTheBit)
{
    const std::vector<ReferenceRow> reference = readReference("normal_table.txt", 3);
    ASSERT_EQ(reference.size(), 2046u);
    EXPECT_EQ(tableDifferences(normalTable, expandReference(reference, normalTableSize)), 0);
}

TEST_F(NormalTableTest, SeedsAreExact)
{
    const Bits3 seeds[6] = {
        {0, 0x3F800000, 0}, {0, 0xBF800000, 0}, {0, 0, 0x3F800000},
        {0, 0, 0xBF800000}, {0x3F800000, 0, 0}, {0xBF800000, 0, 0},
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(slotBits(i), seeds[i]) << "slot " << i;
    EXPECT_TRUE(isEmpty(6));
    EXPECT_TRUE(isEmpty(7));
}

TEST_F(NormalTableTest, FirstLevelMidpointsToTheBit)
{
    struct Case
    {
        int slot;
        Bits3 expected;
    };
    const Case cases[] = {
        {8, {0, kHalfRoot2, kHalfRoot2}},            // face 0, +y and +z
        {16, {kHalfRoot2, kHalfRoot2, 0}},           // face 0, +y and +x
        {24, {kHalfRoot2, 0, kHalfRoot2}},           // face 0, +z and +x
        {9, {kNegHalfRoot2, 0, kHalfRoot2}},         // face 1, +z and -x
        {17, {0, kHalfRoot2, kHalfRoot2}},           // face 1, +z and +y: the edge face 0 also splits
    };
    for (const Case& c : cases)
        EXPECT_EQ(slotBits(c.slot), c.expected) << "slot " << c.slot;
}

TEST_F(NormalTableTest, DeeperSlotsPointWhereTheSubdivisionLeads)
{
    struct Case
    {
        int slot;
        vec3 expected;
    };
    const Case cases[] = {
        {64, {0, 0.92387956f, 0.38268343f}},
        {192, {0.40824828f, 0.81649655f, 0.40824828f}},
        {4096, {0, 0.99518472f, 0.098017134f}},
        {14047, {-0.53916383f, -0.64699668f, -0.53916383f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_FLOAT_EQ(normalTable[c.slot].x, c.expected.x);
        EXPECT_FLOAT_EQ(normalTable[c.slot].y, c.expected.y);
        EXPECT_FLOAT_EQ(normalTable[c.slot].z, c.expected.z);
    }
}

TEST_F(NormalTableTest, SharedEdgesHoldBitEqualCopiesAtTheSameLevel)
{
    std::map<Bits3, std::vector<int>> slotsOf;
    for (int i = 0; i < normalTableSize; ++i)
        if (!isEmpty(i))
            slotsOf[slotBits(i)].push_back(i);

    EXPECT_EQ(slotsOf.size(), 1026u);
    int once = 0;
    int twice = 0;
    for (const auto& entry : slotsOf) {
        const std::vector<int>& slots = entry.second;
        if (slots.size() == 1) {
            ++once;
            EXPECT_LT(slots[0], 6) << "only a seed stands alone";
        } else if (slots.size() == 2) {
            ++twice;
            EXPECT_EQ(highestDigitField(slots[0]), highestDigitField(slots[1]))
                << "slots " << slots[0] << " and " << slots[1];
        } else {
            ADD_FAILURE() << slots.size() << " copies of the direction in slot " << slots[0];
        }
    }
    EXPECT_EQ(once, 6);
    EXPECT_EQ(twice, 1020);
}

TEST_F(NormalTableTest, MidpointsHaveUnitLengthWithinOneUlp)
{
    for (int i = 6; i < normalTableSize; ++i) {
        if (isEmpty(i))
            continue;
        const vec3& v = normalTable[i];
        const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        EXPECT_NEAR(length, 1.0, std::ldexp(1.0, -23)) << "slot " << i;
    }
}

TEST_F(NormalTableTest, RebuildingGivesTheSameValuesWhateverTheTableHeld)
{
    const std::vector<Bits3> clean = snapshot();

    buildNormalTable();
    EXPECT_EQ(snapshot(), clean) << "a second build over a built table";

    fillWith(-2.5f);
    buildNormalTable();
    for (int i = 0; i < normalTableSize; ++i) {
        if (clean[i] == Bits3{0, 0, 0})
            EXPECT_EQ(slotBits(i), (Bits3{0xC0200000, 0xC0200000, 0xC0200000})) << "untouched slot " << i;
        else
            EXPECT_EQ(slotBits(i), clean[i]) << "slot " << i;
    }
}

// Each call stores its three midpoints before it recurses, and the recursion goes depth first.
// The seeds are constants, which the compiler may store in any order or merge into wider stores,
// so for them only "before every midpoint" is checked.
TEST(NormalTableBuildOrderTest, StoresMidpointsDepthFirstAndNoneTwice)
{
    if (!MemoryWriteTracer::isSupported())
        GTEST_SKIP() << "store tracing needs Linux on x86, arm, aarch64, ppc64 or riscv64: s390x faults give no exact address";
    initNormalTable();
    const std::vector<std::size_t> offsets =
        MemoryWriteTracer::run(normalTable, sizeof normalTable, [] { buildNormalTable(); });

    std::vector<int> midpoints;
    for (std::size_t offset : offsets) {
        const int slot = int(offset / sizeof(vec3));
        if (slot < 6)
            EXPECT_TRUE(midpoints.empty()) << "seed slot " << slot << " stored after a midpoint";
        else if (midpoints.empty() || midpoints.back() != slot)  // one vec3 may take two store instructions
            midpoints.push_back(slot);
    }
    const std::vector<int> firstMidpoints = {8, 16, 24, 64, 128, 192, 512, 1024, 1536,
                                             4096, 8192, 12288, 4608, 8704, 12800};
    ASSERT_GE(midpoints.size(), firstMidpoints.size());
    EXPECT_EQ(std::vector<int>(midpoints.begin(), midpoints.begin() + long(firstMidpoints.size())), firstMidpoints);
    EXPECT_EQ(midpoints.size(), 2040u);
    std::sort(midpoints.begin(), midpoints.end());
    EXPECT_EQ(std::adjacent_find(midpoints.begin(), midpoints.end()), midpoints.end()) << "a slot was stored twice";
}

// One direct call on a clear table that holds only the triangle's three corners, in the last three
// slots, where none of these calls stores. Shifts up to 11 split (the test is signed, so negative
// ones too: -1 puts the first digit at bit 2) and recurse until the shift passes 11; 12 and above
// write nothing. Every slot of the table is compared with make_reference.py's result.
TEST(RecursiveBuildNormalTableTest, SplitsExactlyWhileTheShiftIsAtMostEleven)
{
    struct Case
    {
        int shift;
        int code;
        size_t slotsWritten;
    };
    const Case cases[] = {
        {-3, 0, 1023}, {-2, 0, 1023}, {-1, 0, 1023}, {8, 5, 15}, {9, 5, 3}, {10, 5, 3}, {11, 5, 3}, {12, 5, 0}, {13, 5, 0},
    };
    for (const Case& c : cases) {
        const std::string title = "shift " + std::to_string(c.shift) + " code " + std::to_string(c.code);
        SCOPED_TRACE(title);
        const std::vector<ReferenceRow> reference = readReferenceSection("recursive_build.txt", title, 3);
        ASSERT_EQ(reference.size(), c.slotsWritten + 3);
        initNormalTable();
        normalTable[65533] = vec3(0.6f, 0.8f, 0.0f);
        normalTable[65534] = vec3(0.0f, 0.6f, -0.8f);
        normalTable[65535] = vec3(-0.8f, 0.0f, 0.6f);
        recursiveBuildNormalTable(c.code, 65533, 65534, 65535, c.shift);
        EXPECT_EQ(tableDifferences(normalTable, expandReference(reference, normalTableSize)), 0);
    }
}

TEST_F(NormalTableTest, ShiftAboveElevenWritesNothing)
{
    const std::vector<Bits3> before = snapshot();
    for (int shift : {12, 13, 100, INT_MAX}) {
        SCOPED_TRACE(shift);
        recursiveBuildNormalTable(0, 0, 2, 4, shift);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(NormalTableTest, ShiftNineSplitsOnceWithoutRecursing)
{
    initNormalTable();
    normalTable[0] = vec3(0, 1, 0);
    normalTable[2] = vec3(0, 0, 1);
    normalTable[4] = vec3(1, 0, 0);
    recursiveBuildNormalTable(0, 0, 2, 4, 9);

    std::vector<Bits3> expected(normalTableSize, Bits3{0, 0, 0});
    expected[0] = {0, 0x3F800000, 0};
    expected[2] = {0, 0, 0x3F800000};
    expected[4] = {0x3F800000, 0, 0};
    expected[1 << 12] = {0, kHalfRoot2, kHalfRoot2};  // a + b
    expected[2 << 12] = {kHalfRoot2, kHalfRoot2, 0};  // a + c
    expected[3 << 12] = {kHalfRoot2, 0, kHalfRoot2};  // b + c
    EXPECT_EQ(snapshot(), expected);
}

}  // namespace
