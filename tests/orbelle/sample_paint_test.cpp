#include "sample.h"

#include "noise.h"

#include "float_bits.h"
#include "gl_recorder.h"
#include "reference_data.h"

#include <GL/gl.h>

#include <cmath>
#include <limits>

namespace {

// Opens the protected paint hook to the test.
class PaintedSample : public Sample
{
public:
    PaintedSample() : Sample("") {}
    void paint() { paintGL(); }
};

// 0.009999999776482582, the float nearest 0.01 widened to double.
const std::uint64_t kNearPlaneBits = 0x3F847AE140000000ull;
// Qt 6's QOpenGLWidget sets the viewport itself; on Qt 5 the paint does it first.
const bool kPaintSetsViewport = QT_VERSION < QT_VERSION_CHECK(6, 0, 0);
const size_t kSetUpCalls = kPaintSetsViewport ? 16 : 15;  // viewport, clear, state, matrices, colour

class SamplePaintTest : public ::testing::Test
{
protected:
    // Paints once and returns the calls after the fixed set-up.
    std::vector<GlCall> paintLines()
    {
        recordedGlCalls().clear();
        sample.paint();
        const std::vector<GlCall>& calls = recordedGlCalls();
        if (calls.size() < kSetUpCalls)
            return {};
        return std::vector<GlCall>(calls.begin() + kSetUpCalls, calls.end());
    }

    static void expectVertex(const GlCall& call, Bits3 expected)
    {
        ASSERT_EQ(call.name, "glVertex3fv");
        expectBits(vec3(float(call.args[0]), float(call.args[1]), float(call.args[2])), expected);
    }

    PaintedSample sample;
};

TEST_F(SamplePaintTest, SetsUpTheFixedViewEveryPaint)
{
    sample.resize(320, 200);
    const double ratio = sample.devicePixelRatioF();
    std::vector<GlCall> expected = {
        {"glClearColor", {1, 1, 1, 1}},
        {"glClear", {double(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)}},
        {"glEnable", {double(GL_DEPTH_TEST)}},
        {"glDepthFunc", {double(GL_LEQUAL)}},
        {"glLineWidth", {1}},
        {"glPointSize", {1}},
        {"glEnable", {double(GL_POINT_SMOOTH)}},
        {"glEnable", {double(GL_CULL_FACE)}},
        {"glMatrixMode", {double(GL_MODELVIEW)}},
        {"glLoadIdentity", {}},
        {"glMatrixMode", {double(GL_PROJECTION)}},
        {"glLoadIdentity", {}},
        {"gluPerspective", {90, 1, 0.009999999776482582, 100000}},
        {"glMatrixMode", {double(GL_MODELVIEW)}},
    };
    if (kPaintSetsViewport)
        expected.insert(expected.begin(), {"glViewport", {0, 0, std::floor(320 * ratio), std::floor(200 * ratio)}});
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first paint" : "second paint");
        recordedGlCalls().clear();
        sample.paint();
        const std::vector<GlCall>& calls = recordedGlCalls();
        ASSERT_GE(calls.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(calls[i].name, expected[i].name) << "call " << i;
            EXPECT_EQ(calls[i].args, expected[i].args) << calls[i].name;
        }
        EXPECT_EQ(bitsOf(calls[expected.size() - 2].args[2]), kNearPlaneBits);

        // The lines need a colour that shows on white; a fresh context would draw them white.
        const GlCall& colour = calls[expected.size()];
        ASSERT_EQ(colour.name, "glColor3f");
        const double luminance = 0.2126 * colour.args[0] + 0.7152 * colour.args[1] + 0.0722 * colour.args[2];
        EXPECT_LT(luminance, 0.4);
    }
}

// The reference vertices come from a separate program that works in exact float32 steps.
TEST_F(SamplePaintTest, DrawsEveryFilledSlotOnceInSlotOrderToTheBit)
{
    const std::vector<ReferenceRow> reference = readReference("paint_vertices.txt", 6);
    ASSERT_EQ(reference.size(), 2046u);
    const std::vector<GlCall> lines = paintLines();
    ASSERT_EQ(lines.size(), 4 * reference.size());

    for (size_t pair = 0; pair < reference.size(); ++pair) {
        const ReferenceRow& row = reference[pair];
        SCOPED_TRACE("slot " + std::to_string(row.slot));
        const GlCall* call = &lines[4 * pair];
        ASSERT_EQ(call[0].name, "glBegin");
        EXPECT_EQ(call[0].args, std::vector<double>{GL_LINES});
        expectVertex(call[1], {row.bits[0], row.bits[1], row.bits[2]});
        expectVertex(call[2], {row.bits[3], row.bits[4], row.bits[5]});
        ASSERT_EQ(call[3].name, "glEnd");
        if (HasFailure())
            return;
    }
}

TEST_F(SamplePaintTest, ScalesInnerPointInDoublePrecision)
{
    // Slot 538 normalises to an x of 0.78867513: outer 78.86752319335938, and 0.8 times that is
    // 63.094017028808594 in double but 63.09402084350586 in float.
    const std::vector<GlCall> lines = paintLines();
    int pairsBefore = 0;
    for (int slot = 0; slot < 538; ++slot)
        pairsBefore += normalTable[slot].x != 0.0f || normalTable[slot].y != 0.0f || normalTable[slot].z != 0.0f;
    ASSERT_GT(lines.size(), size_t(4 * pairsBefore + 2));
    EXPECT_EQ(lines[4 * pairsBefore + 1].args[0], 78.86752319335938);
    EXPECT_EQ(lines[4 * pairsBefore + 2].args[0], 63.094017028808594);
}

struct SingleSlotCase
{
    const char* name;
    vec3 slot;
    Bits3 outer, inner;
};

TEST_F(SamplePaintTest, SingleSlotVerticesToTheBit)
{
    const SingleSlotCase cases[] = {
        {"straight ahead", {0, 0, -1}, {0, 0, 0xC2700000}, {0, 0, 0xC2200000}},  // (0,0,-60), (0,0,-40)
        {"straight down, behind the eye", {0, -1, 0}, {0, 0xC2C80000, 0x42200000}, {0, 0xC2A00000, 0x42200000}},
        // Normalising lifts 0.70710677 one ulp, to 0.70710683.
        {"drawn from its normalised value",
         {0, 0.70710677f, 0.70710677f},
         {0, bitsOf(70.71068572998047f), bitsOf(110.71068572998047f)},
         {0, bitsOf(56.56855010986328f), bitsOf(96.56855010986328f)}},
        {"NaN counts as non-zero", {std::numeric_limits<float>::quiet_NaN(), 0, 0},
         {kAnyNaN, kAnyNaN, kAnyNaN}, {kAnyNaN, kAnyNaN, kAnyNaN}},
    };
    for (const SingleSlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        initNormalTable();
        normalTable[777] = c.slot;
        const std::vector<GlCall> lines = paintLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0].name, "glBegin");
        expectVertex(lines[1], c.outer);
        expectVertex(lines[2], c.inner);
        EXPECT_EQ(lines[3].name, "glEnd");
    }
}

TEST_F(SamplePaintTest, ZeroSlotsDrawNothing)
{
    struct Case
    {
        const char* name;
        vec3 slot;
    };
    const Case cases[] = {
        {"all-zero table", {0, 0, 0}},
        {"negative zeros compare equal to zero", {-0.0f, -0.0f, -0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        initNormalTable();
        normalTable[42] = c.slot;
        EXPECT_TRUE(paintLines().empty());
        EXPECT_EQ(recordedGlCalls().size(), kSetUpCalls);
    }
}

TEST_F(SamplePaintTest, PaintingLeavesTheTableAlone)
{
    std::vector<vec3> before(normalTable, normalTable + normalTableSize);
    paintLines();
    EXPECT_EQ(std::memcmp(before.data(), normalTable, sizeof normalTable), 0);
}

}  // namespace
