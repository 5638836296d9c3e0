#include "launched_program.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLine>
#include <QRect>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kTimeoutMs = 30000;

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// True when a dark pixel lies within radius pixels of (x, y).
bool darkNear(const QImage& image, int x, int y, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (image.rect().contains(px, py) && isDark(image.pixel(px, py)))
                return true;
        }
    return false;
}

// The viewer's picture in a frame of any size: white, with strokes that reach every edge and are
// their own mirror images. GL draws its lines one device pixel wide at every device pixel ratio,
// so the number of dark pixels grows with the window's sides, not its area: some 2.3 of them per
// pixel of width and of height, whatever the ratio and size.
void expectStrokesFillTheWindow(const QImage& frame)
{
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
            mirrored += darkNear(frame, frame.width() - 1 - x, y) && darkNear(frame, x, frame.height() - 1 - y);
        }
    const int pixels = frame.width() * frame.height();
    EXPECT_GT(white, pixels * 8 / 10) << "a white background";
    EXPECT_GT(dark, 2 * (frame.width() + frame.height())) << "dark strokes";
    // The viewport covers the whole window, not the 100x100 corner GLX would default to, nor the
    // window's size in logical pixels.
    EXPECT_LE(darkBounds.left(), frame.width() / 20);
    EXPECT_GE(darkBounds.right(), frame.width() - 1 - frame.width() / 20);
    EXPECT_LE(darkBounds.top(), frame.height() / 20);
    EXPECT_GE(darkBounds.bottom(), frame.height() - 1 - frame.height() / 20);
    EXPECT_GT(mirrored, dark * 97 / 100) << "left-right and top-bottom mirror images";
}

// The sketch in a frame drawn at the given device pixel ratio: Qt scales every coordinate, the
// pen's width and the text by it, so each line lies within the ratio's pixels of its scaled
// points, and nothing but the lines and "Hello" leaves the background.
void expectTheSketch(const QImage& frame, double ratio)
{
    const QLine lines[] = {
        {100, 100, 175, 220}, {175, 220, 250, 100}, {250, 100, 100, 100},
        {100, 100, 64, 64},   {175, 220, 175, 270}, {250, 100, 285, 64},
    };
    const int radius = int(std::ceil(ratio));
    const auto scaled = [ratio](double logical) { return int(std::lround(logical * ratio)); };
    // Qt draws "Hello" on a baseline at y = 20 from x = 20; its glyphs stay in this box.
    const QRect textBox(scaled(18), scaled(4), scaled(60), scaled(22));

    std::vector<bool> onSomeLine(size_t(frame.width() * frame.height()), false);
    for (const QLine& line : lines) {
        SCOPED_TRACE(QString("line to (%1, %2)").arg(line.x2()).arg(line.y2()).toStdString());
        const int steps = scaled(std::max(std::abs(line.dx()), std::abs(line.dy())));
        int covered = 0;
        for (int i = 0; i <= steps; ++i) {
            const int x = scaled(line.x1() + double(line.dx()) * i / steps);
            const int y = scaled(line.y1() + double(line.dy()) * i / steps);
            covered += darkNear(frame, x, y, radius);
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (frame.rect().contains(x + dx, y + dy))
                        onSomeLine[size_t((y + dy) * frame.width() + x + dx)] = true;
        }
        EXPECT_EQ(covered, steps + 1) << "every step of the line is drawn";
    }

    int textPixels = 0;
    int strayPixels = 0;
    const QRgb background = frame.pixel(frame.width() - 1, frame.height() - 1);
    EXPECT_GT(qGray(background), 200) << "a light background, whatever the display's depth";
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) == background)
                continue;
            if (textBox.contains(x, y))
                textPixels += isDark(frame.pixel(x, y));
            else if (!onSomeLine[size_t(y * frame.width() + x)])
                ++strayPixels;
        }
    EXPECT_GT(textPixels, int(40 * ratio * ratio)) << "\"Hello\" near (20, 20)";
    EXPECT_EQ(strayPixels, 0) << "nothing else is drawn";
}

// Starts a built program, waits for its first full frame, and closes it when the test is done.
class ProgramWindowTest : public ::testing::Test
{
protected:
    void launch(const std::string& path, const std::vector<std::string>& arguments = {},
                const std::vector<std::string>& environment = {})
    {
        ASSERT_TRUE(probe.isConnected()) << "these tests need an X display; scripts/test provides one";
        program.reset(new LaunchedProgram(path, arguments, environment));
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
    expectStrokesFillTheWindow(frame);
    expectClosesWithStatusZero();
}

TEST_F(ProgramWindowTest, TrivaneShowsHelloAndSixLinesAndNothingElse)
{
    launch(TRIVANE_PATH);
    if (HasFatalFailure())
        return;
    expectTheSketch(frame, 1.0);
    expectClosesWithStatusZero();
}

// Qt's scale factor stands for a HiDPI screen: a window of a size given in logical pixels is that
// many times larger on screen, and is drawn in device pixels.
struct ScaleCase
{
    const char* factor;
    double ratio;
    const char* name;
};
void PrintTo(const ScaleCase& scale, std::ostream* out)
{
    *out << "QT_SCALE_FACTOR=" << scale.factor;
}

const ScaleCase kScales[] = {{"2", 2.0, "Ratio2"}, {"1.5", 1.5, "Ratio1_5"}};
const int kLogicalWidth = 400;
const int kLogicalHeight = 300;

class ScaledWindowTest : public ProgramWindowTest, public ::testing::WithParamInterface<ScaleCase>
{
protected:
    void launchScaled(const std::string& path)
    {
        const ScaleCase scale = GetParam();
        launch(path, {"-qwindowgeometry", std::to_string(kLogicalWidth) + "x" + std::to_string(kLogicalHeight)},
               {std::string("QT_SCALE_FACTOR=") + scale.factor});
        if (HasFatalFailure())
            return;
        ASSERT_EQ(frame.width(), int(std::lround(kLogicalWidth * scale.ratio)));
        ASSERT_EQ(frame.height(), int(std::lround(kLogicalHeight * scale.ratio)));
    }
};

TEST_P(ScaledWindowTest, OrbelleFillsTheWholeWindowInDevicePixels)
{
    launchScaled(ORBELLE_PATH);
    if (HasFatalFailure())
        return;
    expectStrokesFillTheWindow(frame);
    expectClosesWithStatusZero();
}

TEST_P(ScaledWindowTest, TrivaneScalesAsQtScalesIt)
{
    launchScaled(TRIVANE_PATH);
    if (HasFatalFailure())
        return;
    expectTheSketch(frame, GetParam().ratio);
    expectClosesWithStatusZero();
}

INSTANTIATE_TEST_SUITE_P(QtScaleFactor, ScaledWindowTest, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleCase>& scale) { return std::string(scale.param.name); });

TEST(NoOpenGLTest, OrbelleSaysSoAndFailsWithoutShowingAWindow)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"Qt without a GL integration", {"QT_XCB_GL_INTEGRATION=none"}},
        // Mesa's GLX on the client side, whatever the server's vendor, asked for a software
        // renderer it does not have. (A driver path that leads nowhere is no such case: newer
        // Mesa links its drivers in and never looks there.)
        {"GLX whose renderer cannot start",
         {"QT_XCB_GL_INTEGRATION=xcb_glx", "__GLX_VENDOR_LIBRARY_NAME=mesa", "GALLIUM_DRIVER=nonexistent"}},
    };
    const std::string errorPath = std::string(::testing::TempDir()) + "no-gl-" + std::to_string(getpid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowProbe probe;
        ASSERT_TRUE(probe.isConnected()) << "these tests need an X display; scripts/test provides one";
        LaunchedProgram program(ORBELLE_PATH, {}, c.environment, errorPath);
        ASSERT_GT(program.pid(), 0);
        const int status = program.waitForExit(kTimeoutMs);
        EXPECT_FALSE(probe.windowWasMapped(program.pid())) << "not even for a moment";
        EXPECT_GT(status, 0) << "a failure, not success";
        EXPECT_LT(status, 128) << "an exit of its own, not a signal";

        std::ifstream error(errorPath);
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
