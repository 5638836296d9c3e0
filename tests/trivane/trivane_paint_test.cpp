/*
 * Paints the window into a recorder instead of onto a screen and compares the recorded operations
 * with a fixed list: one text, then six integer lines. A fixture owns both the window and the
 * recorder, and its single paint step clears the recorder first, so a test looks at one pass at a
 * time. The tests check that the picture stays the same over repeated paints and at other window
 * sizes, and that painting does not grow the heap.
 */
#include "MainWindow.h"

#include "heap_usage.h"
#include "recording_paint_device.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

struct ExpectedLine
{
    const char* what;
    QLine line;
};

// Truncation, not rounding: the slanted normals end at 64.64466 and 285.35535.
const ExpectedLine kExpectedLines[] = {
    {"edge from corner 0 to corner 1", QLine(100, 100, 175, 220)},
    {"edge from corner 1 to corner 2", QLine(175, 220, 250, 100)},
    {"edge from corner 2 to corner 0", QLine(250, 100, 100, 100)},
    {"normal at corner 0", QLine(100, 100, 64, 64)},
    {"normal at corner 1", QLine(175, 220, 175, 270)},
    {"normal at corner 2", QLine(250, 100, 285, 64)},
};

class TrivanePaintTest : public ::testing::Test
{
protected:
    // Renders the window's own paint event into the recorder, without background or children.
    const std::vector<PaintOperation>& paintOnce()
    {
        device.clear();
        window.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        return device.operations();
    }

    MainWindow window;
    RecordingPaintDevice device{640, 480};
};

TEST_F(TrivanePaintTest, DrawsHelloThenSixIntegerLines)
{
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("paint " + std::to_string(pass + 1));
        const std::vector<PaintOperation>& operations = paintOnce();
        // Stops the test here on a wrong count, because the code below indexes operations 0 to 6.
        ASSERT_EQ(operations.size(), 7u);

        EXPECT_EQ(operations[0].kind, PaintOperation::Text);
        EXPECT_EQ(operations[0].text, QString("Hello"));
        EXPECT_EQ(operations[0].textPosition, QPointF(20.0, 20.0));

        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(kExpectedLines[i].what);
            const PaintOperation& operation = operations[i + 1];
            ASSERT_EQ(operation.kind, PaintOperation::IntegerLines);
            ASSERT_EQ(operation.lines.size(), 1u) << "each line reaches the engine on its own";
            EXPECT_EQ(operation.lines[0], kExpectedLines[i].line);
        }
    }
}

TEST_F(TrivanePaintTest, PictureDoesNotFollowTheWindowSize)
{
    window.resize(120, 90);
    // Copied, not bound as a reference: the next paintOnce() clears the recorder this result comes
    // from.
    const std::vector<PaintOperation> small = paintOnce();
    window.resize(900, 700);
    const std::vector<PaintOperation> large = paintOnce();
    ASSERT_EQ(small.size(), 7u);
    ASSERT_EQ(large.size(), 7u);
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(small[i].lines, large[i].lines) << kExpectedLines[i - 1].what;
}

// A paint event keeps nothing: repeated paints through the recorder leave the heap where it was.
TEST_F(TrivanePaintTest, RepeatedPaintsLeaveTheHeapWhereItWas)
{
    if (heapBytesInUse() < 0)
        GTEST_SKIP() << "malloc's counts are not available here; under AddressSanitizer LeakSanitizer checks instead";
    // One paint before the measurement, so that what is allocated once on first use does not count
    // as growth.
    ASSERT_EQ(paintOnce().size(), 7u);
    EXPECT_EQ(leastHeapGrowth([this] {
                  paintOnce();
                  device.clear();
              }),
              0);
}

}  // namespace
