/*
 * Starts the built programs as processes of their own and judges them from outside, by the pixels
 * of their windows, their exit status and their standard error. The fixture's launch step finds
 * the window by process id and waits for a steady frame; a test then examines that frame and
 * finally closes the window, expecting status 0. Pixel checks share a helper that tolerates an
 * offset of one pixel. The last test does without the fixture, because there a window is the
 * failure.
 */
#include "launched_program.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLine>
#include <QRect>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kTimeoutMs = 30000;

bool isDark(QRgb pixel)
{
    // The threshold lets antialiased edges count: black covering half of a white pixel gives a
    // grey near 127 and is dark, while a quarter gives about 191 and is not.
    return qGray(pixel) < 160;
}

// True when a dark pixel lies within one pixel of (x, y).
bool darkNear(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            // The bounds test comes first, since pixel() needs a position inside the image; at a
            // border fewer neighbours are looked at.
            if (image.rect().contains(px, py) && isDark(image.pixel(px, py)))
                return true;
        }
    return false;
}

// Starts a built program, waits for its first full frame, and closes it when the test is done.
class ProgramWindowTest : public ::testing::Test
{
protected:
    // A failed ASSERT returns from this function only, so a caller must check HasFatalFailure()
    // before it uses window or frame.
    void launch(const std::string& path, const std::vector<std::string>& arguments = {})
    {
        ASSERT_TRUE(probe.isConnected()) << "these tests need an X display; scripts/test provides one";
        program.reset(new LaunchedProgram(path, arguments));
        ASSERT_GT(program->pid(), 0);
        window = probe.waitForWindowOf(program->pid(), kTimeoutMs);
        ASSERT_NE(window, 0u) << path << " showed no window";
        frame = probe.waitForSteadyFrame(window, kTimeoutMs);
        ASSERT_FALSE(frame.isNull()) << "no steady frame";
    }

    // Keeps the frame of a failed test beside the test binary, for a look at what it showed.
    void TearDown() override
    {
        if (HasFailure() && !frame.isNull()) {
            const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            const std::string path = "failed-" + name + ".png";
            if (frame.save(QString::fromStdString(path)))
                std::printf("frame saved to %s\n", path.c_str());
        }
    }

    void expectClosesWithStatusZero()
    {
        probe.requestClose(window);
        EXPECT_EQ(program->waitForExit(kTimeoutMs), 0);
    }

    WindowProbe probe;
    std::unique_ptr<LaunchedProgram> program;
    XWindow window = 0;
    QImage frame;
};

TEST_F(ProgramWindowTest, OrbelleFillsTheWindowWithStrokesSymmetricAboutItsCentre)
{
    launch(ORBELLE_PATH);
    if (HasFatalFailure())
        return;

    // Starts null, so the first dark pixel sets the bounds and later ones extend them.
    QRect darkBounds;
    int dark = 0;
    int white = 0;
    int mirrored = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            white += pixel == qRgb(255, 255, 255);
            if (!isDark(pixel))
                continue;
            ++dark;
            darkBounds |= QRect(x, y, 1, 1);
            // Counts only if both reflections are dark. In a frame 400 wide, column 0 is compared
            // with column 399, give or take one pixel.
            mirrored += darkNear(frame, frame.width() - 1 - x, y) && darkNear(frame, x, frame.height() - 1 - y);
        }
    const int pixels = frame.width() * frame.height();
    EXPECT_GT(white, pixels * 8 / 10) << "a white background";
    EXPECT_GT(dark, pixels / 200) << "dark strokes";
    // The viewport covers the whole window, not the 100x100 corner GLX would default to.
    EXPECT_LE(darkBounds.left(), frame.width() / 20);
    // right() is the last column inside the rectangle, hence the - 1: at a width of 400 the
    // strokes must reach column 20 or less on the left and 379 or more on the right.
    EXPECT_GE(darkBounds.right(), frame.width() - 1 - frame.width() / 20);
    EXPECT_LE(darkBounds.top(), frame.height() / 20);
    EXPECT_GE(darkBounds.bottom(), frame.height() - 1 - frame.height() / 20);
    EXPECT_GT(mirrored, dark * 97 / 100) << "left-right and top-bottom mirror images";

    expectClosesWithStatusZero();
}

TEST_F(ProgramWindowTest, TrivaneShowsHelloAndSixLinesAndNothingElse)
{
    launch(TRIVANE_PATH);
    if (HasFatalFailure())
        return;

    const QLine lines[] = {
        {100, 100, 175, 220}, {175, 220, 250, 100}, {250, 100, 100, 100},
        {100, 100, 64, 64},   {175, 220, 175, 270}, {250, 100, 285, 64},
    };
    // Qt draws "Hello" on a baseline at y = 20 from x = 20; its glyphs stay in this box.
    const QRect textBox(18, 4, 60, 22);

    std::vector<bool> onSomeLine(size_t(frame.width() * frame.height()), false);
    for (const QLine& line : lines) {
        SCOPED_TRACE(QString("line to (%1, %2)").arg(line.x2()).arg(line.y2()).toStdString());
        // Stepping along the longer axis moves at most one pixel in each direction, so no gap is
        // skipped. The first line has dx 75 and dy 120, which makes 120 steps and 121 samples;
        // sample 60 is (138, 160).
        const int steps = std::max(std::abs(line.dx()), std::abs(line.dy()));
        int covered = 0;
        for (int i = 0; i <= steps; ++i) {
            const int x = line.x1() + int(std::lround(double(line.dx()) * i / steps));
            const int y = line.y1() + int(std::lround(double(line.dy()) * i / steps));
            covered += darkNear(frame, x, y);
            // Marks the same one-pixel margin that darkNear accepts, so a pixel that may count as
            // part of a line is not reported as stray later.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (frame.rect().contains(x + dx, y + dy))
                        onSomeLine[size_t((y + dy) * frame.width() + x + dx)] = true;
        }
        EXPECT_EQ(covered, steps + 1) << "every step of the line is drawn";
    }

    int textPixels = 0;
    int strayPixels = 0;
    // Taken from the frame, because the window colour depends on Qt's palette. The comparison is
    // exact, so even a faint pixel off the lines and outside the text box is stray.
    const QRgb background = frame.pixel(frame.width() - 1, frame.height() - 1);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) == background)
                continue;
            if (textBox.contains(x, y))
                textPixels += isDark(frame.pixel(x, y));
            else if (!onSomeLine[size_t(y * frame.width() + x)])
                ++strayPixels;
        }
    EXPECT_GT(textPixels, 40) << "\"Hello\" near (20, 20)";
    EXPECT_EQ(strayPixels, 0) << "nothing else is drawn";

    expectClosesWithStatusZero();
}

TEST(NoOpenGLTest, OrbelleSaysSoAndFailsWithoutShowingAWindow)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"Qt without a GL integration", {"QT_XCB_GL_INTEGRATION=none"}},
        // Mesa's GLX on the client side, whatever the server's vendor, with no driver to load.
        {"GLX without a driver",
         {"QT_XCB_GL_INTEGRATION=xcb_glx", "__GLX_VENDOR_LIBRARY_NAME=mesa", "LIBGL_DRIVERS_PATH=/nonexistent"}},
    };
    WindowProbe probe;
    ASSERT_TRUE(probe.isConnected()) << "these tests need an X display; scripts/test provides one";
    // The process id keeps test runs at the same time from sharing a file.
    const std::string errorPath = std::string(::testing::TempDir()) + "no-gl-" + std::to_string(getpid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchedProgram program(ORBELLE_PATH, {}, c.environment, errorPath);
        ASSERT_GT(program.pid(), 0);
        // Polls for a window until the program ends; a window that stays is found for certain.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        bool showedWindow = false;
        int status = -1;
        while (status < 0 && std::chrono::steady_clock::now() < deadline) {
            // A timeout of 0 looks without waiting, and the result sticks once a window was seen.
            // The 20 ms wait for the exit below paces the loop.
            showedWindow = showedWindow || probe.waitForWindowOf(program.pid(), 0) != 0;
            status = program.waitForExit(20);
        }
        EXPECT_FALSE(showedWindow);
        // Also fails when the deadline passed with the program still running, as status is then
        // still negative.
        EXPECT_GT(status, 0) << "a failure, not success";
        EXPECT_LT(status, 128) << "an exit of its own, not a signal";

        std::ifstream error(errorPath);
        // Keeps only lines that start with the program's own prefix, so warnings from Qt or Mesa
        // do not disturb the count.
        std::vector<std::string> ours;
        for (std::string line; std::getline(error, line);)
            if (line.rfind("orbelle:", 0) == 0)
                ours.push_back(line);
        EXPECT_EQ(ours.size(), 1u) << "one line of its own on standard error";
        for (const std::string& line : ours)
            EXPECT_EQ(line.rfind("orbelle: no usable OpenGL context", 0), 0u) << line;
    }
    std::remove(errorPath.c_str());
}

}  // namespace
