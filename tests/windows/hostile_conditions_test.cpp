// Conditions of a user's machine under which each program must either show its picture, or say
// in one line what is missing and exit with a status of its own, before any window is shown.
// The suites At8Bits, At16BitsWithoutComposite and UnderIndirectGlx need displays of their own,
// which ctest makes with own_display.sh: CMakeLists.txt lists them by name with the options for
// each. The others run on the display that scripts/test makes.
#include "launched_program.h"
#include "own_lines.h"
#include "window_pictures.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <QImage>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kTimeoutMs = 30000;

// One start of a program, as a user's shell would make it.
struct Start
{
    const char* name;
    const char* path;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    // Shell redirections applied as the program starts, such as "2>&-" to close standard error.
    const char* redirections;
};

// Starts the program, through sh where it has redirections: sh's exec keeps the process id that
// the window is found by.
std::unique_ptr<LaunchedProgram> startProgram(const Start& start, const std::string& errorPath = "")
{
    if (!*start.redirections)
        return std::unique_ptr<LaunchedProgram>(new LaunchedProgram(start.path, start.arguments, start.environment, errorPath));
    std::vector<std::string> arguments{"-c", std::string("exec \"$0\" \"$@\" ") + start.redirections, start.path};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    return std::unique_ptr<LaunchedProgram>(new LaunchedProgram("/bin/sh", arguments, start.environment, errorPath));
}

// Polls until the program shows a window or ends. Returns the window, or 0 with the exit status
// in status (-1 if it still ran when the time was up).
XWindow windowOrExit(WindowProbe& probe, LaunchedProgram& program, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    status = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const XWindow window = probe.waitForWindowOf(program.pid(), 0))
            return window;
        status = program.waitForExit(20);
        if (status >= 0)
            return 0;
    }
    return 0;
}

// Expects that the program ends without mapping a window, not even for a moment; returns its exit
// status. The probe must have been made before the program started, so that it saw every map.
int expectEndsWithoutAWindow(WindowProbe& probe, LaunchedProgram& program)
{
    const int status = program.waitForExit(kTimeoutMs);
    EXPECT_GE(status, 0) << "the program ends";
    EXPECT_FALSE(probe.windowWasMapped(program.pid())) << "no window is shown, not even for a moment";
    return status;
}

struct FailingStart
{
    Start start;
    const char* line;  // how the program's one line on standard error begins
};

// A status of its own between 1 and 127, and one line of its own on standard error (written to
// errorPath) that begins as the case says.
void expectSaidSoAndFailed(const FailingStart& c, int status, const std::string& errorPath)
{
    EXPECT_GT(status, 0) << "a failure, not success";
    EXPECT_LT(status, 128) << "an exit of its own, not a signal";
    const std::string path(c.start.path);
    const std::vector<std::string> ours = linesOfItsOwn(errorPath, path.substr(path.rfind('/') + 1));
    EXPECT_EQ(ours.size(), 1u) << "one line of its own on standard error";
    for (const std::string& line : ours)
        EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
}

// Each start ends with one line of the program's own that begins as the case says, a status of
// its own between 1 and 127, and no window.
void expectEachSaysSoAndFails(const std::vector<FailingStart>& cases)
{
    WindowProbe probe;
    ASSERT_TRUE(probe.isConnected()) << "these tests need an X display; scripts/test provides one";
    const std::string errorPath = std::string(::testing::TempDir()) + "hostile-" + std::to_string(getpid());
    for (const FailingStart& c : cases) {
        SCOPED_TRACE(c.start.name);
        const std::unique_ptr<LaunchedProgram> program = startProgram(c.start, errorPath);
        ASSERT_GT(program->pid(), 0);
        expectSaidSoAndFailed(c, expectEndsWithoutAWindow(probe, *program), errorPath);
    }
    std::remove(errorPath.c_str());
}

struct PictureStart
{
    Start start;
    bool sketch;  // trivane's sketch, or else the viewer's strokes
    int width, height;  // the frame's size in device pixels, or 0 for any
};

// Each start shows its program's picture in a frame of the size the case gives, and ends with
// status 0 once its window is closed.
void expectEachShowsThePicture(const std::vector<PictureStart>& cases)
{
    WindowProbe probe;
    ASSERT_TRUE(probe.isConnected()) << "these tests need an X display; scripts/test provides one";
    for (const PictureStart& c : cases) {
        SCOPED_TRACE(c.start.name);
        const std::unique_ptr<LaunchedProgram> program = startProgram(c.start);
        ASSERT_GT(program->pid(), 0);
        const XWindow window = probe.waitForWindowOf(program->pid(), kTimeoutMs);
        EXPECT_NE(window, 0u) << "a window is shown";
        if (!window)
            continue;
        const QImage frame = probe.waitForSteadyFrame(window, kTimeoutMs);
        EXPECT_FALSE(frame.isNull()) << "a steady frame";
        if (!frame.isNull()) {
            if (c.width > 0) {
                EXPECT_EQ(frame.width(), c.width);
                EXPECT_EQ(frame.height(), c.height);
            }
            if (c.sketch)
                expectTheSketch(frame, 1.0);
            else
                expectStrokesFillTheWindow(frame);
        }
        probe.requestClose(window);
        EXPECT_EQ(program->waitForExit(kTimeoutMs), 0);
    }
}

// A display of its own must be what the suite needs, or its cases prove nothing.
int rootDepth()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const int depth = DefaultDepth(display, DefaultScreen(display));
    XCloseDisplay(display);
    return depth;
}

// The sanitizers' options, when they run, with one more.
std::string sanitizerOptionsWith(const std::string& option)
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options ? std::string(options) + ":" : "") + option;
}

// The environment in which orbelle's driver reports no limit above side pixels.
std::vector<std::string> glLimitsOf(int side)
{
    // The preloaded library comes before a sanitizer's runtime, which must not object to that.
    return {std::string("LD_PRELOAD=") + GL_LIMITS_PATH, "GL_LIMITS_SIDE=" + std::to_string(side),
            sanitizerOptionsWith("verify_asan_link_order=0")};
}

std::vector<std::string> with(std::vector<std::string> environment, const std::string& entry)
{
    environment.push_back(entry);
    return environment;
}

// A window beyond the driver's limits is held to them, and the picture fills it. The limits are
// lowered, as an older driver's are, so that the held window fits on the test's display.
TEST(WindowSizeTest, OrbelleHoldsAWindowBeyondTheDriversLimitsToThemAndFillsIt)
{
    expectEachShowsThePicture({
        {{"-geometry 100000x100000", ORBELLE_PATH, {"-geometry", "100000x100000"}, glLimitsOf(900), ""}, false, 900, 900},
        {{"-geometry 12000x12000 at a scale factor of 2", ORBELLE_PATH, {"-geometry", "12000x12000"},
          with(glLimitsOf(1001), "QT_SCALE_FACTOR=2"), ""},
         false, 1000, 1000},
        {{"-geometry 700x12000", ORBELLE_PATH, {"-geometry", "700x12000"}, glLimitsOf(800), ""}, false, 700, 800},
    });
}

// A closed standard descriptor would be taken by the X connection, and every warning written
// into it; at exit the program then hung.
TEST(ClosedDescriptorTest, TheProgramsShowTheirPicturesWithAnyStandardDescriptorClosed)
{
    expectEachShowsThePicture({
        {{"trivane with a warning from Qt and standard error closed", TRIVANE_PATH, {"-style", "nonexistent"}, {}, "2>&-"},
         true, 0, 0},
        {{"orbelle with all three closed", ORBELLE_PATH, {}, {}, "0<&- 1>&- 2>&-"}, false, 0, 0},
    });
}

TEST(ClosedDescriptorTest, OrbelleWithoutOpenGLEndsWithStandardErrorClosed)
{
    WindowProbe probe;
    ASSERT_TRUE(probe.isConnected()) << "these tests need an X display; scripts/test provides one";
    const std::unique_ptr<LaunchedProgram> program =
        startProgram({"standard error closed", ORBELLE_PATH, {}, {"QT_XCB_GL_INTEGRATION=none"}, "2>&-"});
    ASSERT_GT(program->pid(), 0);
    EXPECT_EQ(expectEndsWithoutAWindow(probe, *program), 1);
}

#ifdef ORBELLE_QT6
// Qt 6 composes the widget through QRhi, which the offscreen platform lacks; its flush crashed.
TEST(PlatformTest, OrbelleSaysSoAndFailsWhereQtCannotComposeItsWidget)
{
    expectEachSaysSoAndFails({
        {{"the offscreen platform", ORBELLE_PATH, {}, {"QT_QPA_PLATFORM=offscreen"}, ""},
         "orbelle: no window that can show OpenGL"},
    });
}
#endif

// Qt has no paint engine for an 8-bit display: the window stayed black and the program exited 0.
TEST(At8Bits, TrivaneSaysSoAndFails)
{
    ASSERT_EQ(rootDepth(), 8) << "this suite runs on an 8-bit display: own_display.sh --depth 8";
    expectEachSaysSoAndFails({
        {{"an 8-bit display", TRIVANE_PATH, {}, {}, ""}, "trivane: no window that can be painted"},
    });
}

// Without the Composite extension a 16-bit display has no visual with an alpha channel, through
// which Qt 6 shows the viewer's frames; Qt 5's widget draws into the window itself.
TEST(At16BitsWithoutComposite, OrbelleShowsThePictureOrSaysSo)
{
    ASSERT_EQ(rootDepth(), 16) << "this suite runs on a 16-bit display: own_display.sh --depth 16";
#ifdef ORBELLE_QT6
    expectEachSaysSoAndFails({
        {{"no alpha channel", ORBELLE_PATH, {}, {}, ""}, "orbelle: no window that can show OpenGL"},
    });
#else
    expectEachShowsThePicture({{{"no alpha channel", ORBELLE_PATH, {}, {}, ""}, false, 0, 0}});
#endif
}

// The exit status that ctest reads as a skip.
const int kSkipped = 77;

// Debian 13's Xvfb aborts when a client asks it for an indirect context: then neither a picture
// nor our line can be checked, and the test says why it could not run instead of failing on the
// server's fault.
int skipWhenTheServerDies(Display*)
{
    std::fprintf(stderr, "skipped: the X server died when asked for an indirect GLX context\n");
    std::fflush(stderr);
    _exit(kSkipped);
}

// Indirect GLX makes a context and makes it current. Where the server reaches no renderer (Debian
// 12's Xvfb) the context names no OpenGL version and draws nothing: Qt 5 showed a black window and
// exited 0, Qt 6 crashed. Where it reaches one, its OpenGL 1.4 is enough for the picture.
TEST(UnderIndirectGlx, OrbelleShowsThePictureOrSaysSo)
{
    XSetIOErrorHandler(skipWhenTheServerDies);
    WindowProbe probe;
    ASSERT_TRUE(probe.isConnected()) << "this suite runs on a display of its own: own_display.sh --server-option +iglx";
    const std::string errorPath = std::string(::testing::TempDir()) + "hostile-" + std::to_string(getpid());
    // Mesa reads past the empty version string as Qt makes the context: no fault of ours.
    const FailingStart c{{"LIBGL_ALWAYS_INDIRECT=1", ORBELLE_PATH, {},
                          {"LIBGL_ALWAYS_INDIRECT=1", sanitizerOptionsWith("suppressions=" INDIRECT_GLX_ASAN_SUPPRESSIONS)}, ""},
                         "orbelle: no usable OpenGL context"};
    const std::unique_ptr<LaunchedProgram> program = startProgram(c.start, errorPath);
    ASSERT_GT(program->pid(), 0);
    int status = -1;
    if (const XWindow window = windowOrExit(probe, *program, status)) {
        const QImage frame = probe.waitForSteadyFrame(window, kTimeoutMs);
        EXPECT_FALSE(frame.isNull()) << "a steady frame, not a black window";
        if (!frame.isNull())
            expectStrokesFillTheWindow(frame);
        probe.requestClose(window);
        EXPECT_EQ(program->waitForExit(kTimeoutMs), 0);
    } else {
        expectSaidSoAndFailed(c, status, errorPath);
    }
    std::remove(errorPath.c_str());
}

}  // namespace
