#include "sample.h"

#include "noise.h"

#include "float_bits.h"
#include "gl_recorder.h"
#include "heap_usage.h"
#include "reference_data.h"
#include "table_bits.h"

#include <GL/gl.h>

#include <QApplication>
#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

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

// One drawn line: the outer point, then the inner one, as the paint sent them.
struct DrawnLine
{
    vec3 outer, inner;
};

// The first call of that name, or null.
const GlCall* findCall(const std::vector<GlCall>& calls, const std::string& name)
{
    const auto found = std::find_if(calls.begin(), calls.end(), [&](const GlCall& call) { return call.name == name; });
    return found == calls.end() ? nullptr : &*found;
}

// Reads the lines out of a paint's calls. From the first glBegin on, the calls must come in groups of
// glBegin(GL_LINES), glVertex3fv, glVertex3fv, glEnd; each call's name and argument count is
// checked before an argument is read, so a stream one call short fails here instead of crashing.
::testing::AssertionResult readLines(const std::vector<GlCall>& calls, std::vector<DrawnLine>* lines)
{
    lines->clear();
    const GlCall* first = findCall(calls, "glBegin");
    const size_t start = first == nullptr ? calls.size() : size_t(first - calls.data());
    const char* const group[] = {"glBegin", "glVertex3fv", "glVertex3fv", "glEnd"};
    const size_t argumentCounts[] = {1, 3, 3, 0};
    vec3 points[2];
    for (size_t i = start; i < calls.size(); ++i) {
        const size_t step = (i - start) % 4;
        const GlCall& call = calls[i];
        if (call.name != group[step] || call.args.size() != argumentCounts[step])
            return ::testing::AssertionFailure() << "call " << i << " is " << call.name << " with " << call.args.size()
                                                 << " arguments, where " << group[step] << " of line "
                                                 << lines->size() << " belongs";
        if (step == 0 && call.args[0] != GL_LINES)
            return ::testing::AssertionFailure() << "call " << i << " begins mode " << call.args[0] << ", not GL_LINES";
        if (step == 1 || step == 2)
            points[step - 1] = vec3(float(call.args[0]), float(call.args[1]), float(call.args[2]));
        if (step == 3)
            lines->push_back({points[0], points[1]});
    }
    if ((calls.size() - start) % 4 != 0)
        return ::testing::AssertionFailure() << "the stream ends inside line " << lines->size();
    return ::testing::AssertionSuccess();
}

std::string describe(const DrawnLine& line)
{
    return "outer " + hexBits(line.outer.x, line.outer.y, line.outer.z) + ", inner " +
           hexBits(line.inner.x, line.inner.y, line.inner.z);
}

std::string describe(const ReferenceRow& row)
{
    return "outer " + hexBits({row.bits[0], row.bits[1], row.bits[2]}) + ", inner " +
           hexBits({row.bits[3], row.bits[4], row.bits[5]});
}

bool matches(const DrawnLine& line, const ReferenceRow& row)
{
    return matchesBits(line.outer.x, line.outer.y, line.outer.z, {row.bits[0], row.bits[1], row.bits[2]}) &&
           matchesBits(line.inner.x, line.inner.y, line.inner.z, {row.bits[3], row.bits[4], row.bits[5]});
}

// Compares the drawn lines, in order, with reference rows (slot, outer x y z, inner x y z; 7FC00000
// stands for any NaN), and names the first few lines that differ with both sets of bits.
::testing::AssertionResult drewReference(const std::vector<DrawnLine>& lines, const std::vector<ReferenceRow>& expected)
{
    const size_t shown = 5;
    size_t mismatches = 0;
    std::ostringstream report;
    for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        if (i < lines.size() && i < expected.size() && matches(lines[i], expected[i]))
            continue;
        if (++mismatches > shown)
            continue;
        report << "\n  line " << i;
        if (i < expected.size())
            report << " (slot " << expected[i].slot << "): expected " << describe(expected[i]);
        else
            report << ": expected no more lines";
        report << "\n      " << (i < lines.size() ? "drew     " + describe(lines[i]) : std::string("drew nothing"));
    }
    if (mismatches == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches << " of " << expected.size() << " expected lines differ (drew "
                                         << lines.size() << " lines); the first:" << report.str();
}

class SamplePaintTest : public ::testing::Test
{
protected:
    // Paints once and returns every call.
    const std::vector<GlCall>& paint()
    {
        recordedGlCalls().clear();
        sample.paint();
        return recordedGlCalls();
    }

    // Paints once and reads the lines it drew.
    ::testing::AssertionResult paintLines(std::vector<DrawnLine>* lines)
    {
        return readLines(paint(), lines);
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
        const std::vector<GlCall>& calls = paint();
        EXPECT_GE(calls.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size() && i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].name, expected[i].name) << "call " << i;
            EXPECT_EQ(calls[i].args, expected[i].args) << calls[i].name;
        }
        const GlCall* perspective = findCall(calls, "gluPerspective");
        EXPECT_NE(perspective, nullptr);
        if (perspective != nullptr) {
            EXPECT_EQ(perspective->args.size(), 4u);
            if (perspective->args.size() == 4u) {
                EXPECT_EQ(bitsOf(perspective->args[2]), kNearPlaneBits);
            }
        }

        // The lines need a colour that shows on white; a fresh context would draw them white.
        if (calls.size() > expected.size()) {
            EXPECT_EQ(calls[expected.size()].name, "glColor3f");
        }
        const GlCall* colour = findCall(calls, "glColor3f");
        EXPECT_NE(colour, nullptr);
        if (colour == nullptr)
            continue;
        EXPECT_EQ(colour->args.size(), 3u);
        if (colour->args.size() == 3u) {
            const double luminance = 0.2126 * colour->args[0] + 0.7152 * colour->args[1] + 0.0722 * colour->args[2];
            EXPECT_LT(luminance, 0.4);
        }
    }
}

// The reference vertices come from a separate program that works in exact float32 steps.
TEST_F(SamplePaintTest, DrawsEveryFilledSlotOnceInSlotOrderToTheBit)
{
    const std::vector<ReferenceRow> reference = readReference("paint_vertices.txt", 6);
    ASSERT_EQ(reference.size(), 2046u);
    std::vector<DrawnLine> lines;
    ASSERT_TRUE(paintLines(&lines));
    EXPECT_TRUE(drewReference(lines, reference));
}

// Any table, not only the built one: the reference table puts slots to draw at the first and last
// slot of the table and on both sides of every boundary of blocks of any power-of-two size up to
// 32,768 and of many odd sizes, beside signed zeros, NaNs, values too small to normalise and
// values that normalise to zero; and one stretch of mixed content longer than 4,096 slots.
TEST_F(SamplePaintTest, DrawsEveryNonZeroSlotOfAnyTableInSlotOrder)
{
    const std::vector<ReferenceRow> table = readReference("mixed_table.txt", 3);
    const std::vector<ReferenceRow> expected = readReference("mixed_paint_vertices.txt", 6);
    ASSERT_FALSE(table.empty());
    ASSERT_FALSE(expected.empty());
    initNormalTable();
    for (const ReferenceRow& row : table)
        normalTable[row.slot] = vec3(floatFromBits(row.bits[0]), floatFromBits(row.bits[1]), floatFromBits(row.bits[2]));
    ASSERT_EQ(expected.front().slot, 0);
    ASSERT_EQ(expected.back().slot, normalTableSize - 1);

    std::vector<DrawnLine> lines;
    ASSERT_TRUE(paintLines(&lines));
    EXPECT_TRUE(drewReference(lines, expected));
}

// The widget builds its table from clear, so nothing that the table held before shows.
TEST(SampleConstructionTest, BuildsTheTableFromClearWhateverItHeld)
{
    const std::vector<ReferenceRow> reference = readReference("normal_table.txt", 3);
    ASSERT_EQ(reference.size(), 2046u);

    for (int i = 0; i < normalTableSize; ++i)
        normalTable[i] = i % 3 == 0 ? vec3(-0.0f, -0.0f, -0.0f) : vec3(std::nanf(""), -2.5f, float(i));
    PaintedSample sample;

    EXPECT_EQ(tableDifferences(normalTable, expandReference(reference, normalTableSize)), 0);
}

// On Qt 5 the paint sets the viewport to the widget's size in device pixels. On Qt 6 QOpenGLWidget
// sets it to its framebuffer's size (on the offscreen platform, which has no GL, the widget
// reports a ratio of 1), and the paint must set none of its own at any ratio. ctest runs this
// binary at ratios 1, 1.25, 1.5 and 2 through QT_SCALE_FACTOR; the size gives whole pixels at each.
TEST_F(SamplePaintTest, ViewportCoversTheWidgetInDevicePixels)
{
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    const double ratio = factor.isEmpty() ? 1.0 : factor.toDouble();
    ASSERT_EQ(qApp->devicePixelRatio(), ratio) << "QT_SCALE_FACTOR did not reach Qt";
    if (kPaintSetsViewport) {
        ASSERT_EQ(sample.devicePixelRatioF(), ratio) << "QT_SCALE_FACTOR did not reach the widget";
    }

    struct Case
    {
        double ratio;
        int width, height;
        double deviceWidth, deviceHeight;
    };
    const Case cases[] = {
        {1, 320, 200, 320, 200},
        {1.25, 320, 200, 400, 250},
        {1.5, 320, 200, 480, 300},
        {2, 320, 200, 640, 400},
    };
    const Case* c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& k) { return k.ratio == ratio; });
    ASSERT_NE(c, std::end(cases)) << "no expected viewport for ratio " << ratio;

    sample.resize(c->width, c->height);
    const std::vector<GlCall>& calls = paint();
    const long viewports = std::count_if(calls.begin(), calls.end(), [](const GlCall& call) { return call.name == "glViewport"; });
    if (!kPaintSetsViewport) {
        EXPECT_EQ(viewports, 0) << "QOpenGLWidget has set the viewport to its framebuffer already";
        return;
    }
    ASSERT_EQ(viewports, 1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].name, "glViewport") << "the viewport comes before the clear";
    EXPECT_EQ(findCall(calls, "glViewport")->args, (std::vector<double>{0, 0, c->deviceWidth, c->deviceHeight}));
}

// A paint keeps nothing: repeated paints through the recorder leave the heap where it was.
TEST_F(SamplePaintTest, RepeatedPaintsLeaveTheHeapWhereItWas)
{
    if (heapBytesInUse() < 0)
        GTEST_SKIP() << "malloc's counts are not available here; under AddressSanitizer LeakSanitizer checks instead";
    std::vector<DrawnLine> lines;
    ASSERT_TRUE(paintLines(&lines));
    ASSERT_EQ(lines.size(), 2046u);
    EXPECT_EQ(leastHeapGrowth([this] {
                  recordedGlCalls().clear();
                  sample.paint();
                  recordedGlCalls().clear();
              }),
              0);
}

TEST_F(SamplePaintTest, ScalesInnerPointInDoublePrecision)
{
    // Slot 538 normalises to an x of 0.78867513: outer 78.86752319335938, and 0.8 times that is
    // 63.094017028808594 in double but 63.09402084350586 in float.
    std::vector<DrawnLine> lines;
    ASSERT_TRUE(paintLines(&lines));
    size_t linesBefore = 0;
    for (int slot = 0; slot < 538; ++slot)
        linesBefore += normalTable[slot].x != 0.0f || normalTable[slot].y != 0.0f || normalTable[slot].z != 0.0f;
    ASSERT_GT(lines.size(), linesBefore);
    EXPECT_EQ(lines[linesBefore].outer.x, 78.86752319335938);
    EXPECT_EQ(lines[linesBefore].inner.x, 63.094017028808594);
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
        std::vector<DrawnLine> lines;
        const ::testing::AssertionResult read = paintLines(&lines);
        EXPECT_TRUE(read);
        EXPECT_EQ(lines.size(), 1u);
        if (!read || lines.size() != 1u)
            continue;
        expectBits(lines[0].outer, c.outer);
        expectBits(lines[0].inner, c.inner);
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
        EXPECT_EQ(paint().size(), kSetUpCalls);
        EXPECT_EQ(findCall(recordedGlCalls(), "glBegin"), nullptr);
    }
}

TEST_F(SamplePaintTest, PaintingLeavesTheTableAlone)
{
    std::vector<vec3> before(normalTable, normalTable + normalTableSize);
    paint();
    EXPECT_EQ(std::memcmp(before.data(), normalTable, sizeof normalTable), 0);
}

}  // namespace
