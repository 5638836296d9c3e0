#include "launched_program.h"
#include "own_lines.h"
#include "window_pictures.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLine>
#include <QRect>

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kTimeoutMs = 30000;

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
    ASSERT_NO_FATAL_FAILURE(launch(ORBELLE_PATH));
    expectStrokesFillTheWindow(frame);
    expectClosesWithStatusZero();
}

TEST_F(ProgramWindowTest, TrivaneShowsHelloAndSixLinesAndNothingElse)
{
    ASSERT_NO_FATAL_FAILURE(launch(TRIVANE_PATH));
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

const ScaleCase kScales[] = {{"2", 2.0, "Ratio2"}, {"1.5", 1.5, "Ratio1point5"}};
const int kLogicalWidth = 400;
const int kLogicalHeight = 300;

class ScaledWindowTest : public ProgramWindowTest, public ::testing::WithParamInterface<ScaleCase>
{
protected:
    void launchScaled(const std::string& path)
    {
        const ScaleCase scale = GetParam();
        const std::string geometry = std::to_string(kLogicalWidth) + "x" + std::to_string(kLogicalHeight);
        ASSERT_NO_FATAL_FAILURE(
            launch(path, {"-qwindowgeometry", geometry}, {std::string("QT_SCALE_FACTOR=") + scale.factor}));
        ASSERT_EQ(frame.width(), int(std::lround(kLogicalWidth * scale.ratio)));
        ASSERT_EQ(frame.height(), int(std::lround(kLogicalHeight * scale.ratio)));
    }
};

TEST_P(ScaledWindowTest, OrbelleFillsTheWholeWindowInDevicePixels)
{
    ASSERT_NO_FATAL_FAILURE(launchScaled(ORBELLE_PATH));
    expectStrokesFillTheWindow(frame);
    expectClosesWithStatusZero();
}

TEST_P(ScaledWindowTest, TrivaneScalesAsQtScalesIt)
{
    ASSERT_NO_FATAL_FAILURE(launchScaled(TRIVANE_PATH));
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

        const std::vector<std::string> ours = linesOfItsOwn(errorPath, "orbelle");
        EXPECT_EQ(ours.size(), 1u) << "one line of its own on standard error";
        for (const std::string& line : ours)
            EXPECT_EQ(line.rfind("orbelle: no usable OpenGL context", 0), 0u) << line;
    }
    std::remove(errorPath.c_str());
}

}  // namespace
