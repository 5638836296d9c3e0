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

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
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

// Waits until the program shows a window or ends. Returns the window, or 0 with the exit status
// in status (-1 if it still ran when the time was up).
XWindow windowOrExit(WindowProbe& probe, LaunchedProgram& program, int& status)
{
    status = -1;
    const XWindow window = probe.waitForWindowOf(program.pid(), kTimeoutMs, [&] { return program.waitForExit(0) < 0; });
    if (!window)
        status = program.waitForExit(0);
    return window;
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
    std::string line;  // how the program's one line on standard error begins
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

// Qt ends a start it cannot make with a fatal message, which aborted both programs with a core
// dump; each now says what Qt could not do, in Qt's words, and exits with status 1.
TEST(StartUpFailureTest, EachProgramSaysWhatQtCouldNotDoAndFails)
{
    std::vector<FailingStart> cases;
    for (const char* path : {ORBELLE_PATH, TRIVANE_PATH}) {
        const std::string program = std::string(path).substr(std::string(path).rfind('/') + 1);
        auto line = [&program](const std::string& text) { return program + ": cannot start: " + text; };
        cases.push_back({{"no display", path, {}, {"DISPLAY"}, ""}, line("could not connect to display")});
        cases.push_back({{"an empty DISPLAY", path, {}, {"DISPLAY="}, ""}, line("could not connect to display")});
        cases.push_back({{"a display that is not there", path, {}, {"DISPLAY=:4711"}, ""},
                         line("could not connect to display :4711")});
        cases.push_back({{"-platform nonexistent", path, {"-platform", "nonexistent"}, {}, ""},
                         line("could not find the Qt platform plugin \"nonexistent\"")});
    }
    expectEachSaysSoAndFails(cases);
}

// A device pixel ratio must be a positive number that leaves the window a pixel; Qt 6 takes
// QT_SCALE_FACTOR=-1 or 0 as it stands, and showed a window of one colour. Qt 5 ignores a scale
// factor that is not above zero, and draws at 1.
TEST(ScaleTest, EachProgramSaysSoAndFailsAtAScaleThatLeavesNoPixel)
{
    std::vector<FailingStart> cases = {
        {{"orbelle at a ratio of 1000 whose limits are 900 pixels", ORBELLE_PATH, {},
          with(glLimitsOf(900), "QT_SCALE_FACTOR=1000"), ""},
         "orbelle: no usable scale: at a device pixel ratio of 1000 a window of at most 900 pixels a side"},
        {{"orbelle at an infinite scale factor", ORBELLE_PATH, {}, {"QT_SCALE_FACTOR=inf"}, ""},
         "orbelle: no usable scale: the device pixel ratio is inf"},
        {{"trivane at an infinite scale factor", TRIVANE_PATH, {}, {"QT_SCALE_FACTOR=inf"}, ""},
         "trivane: no usable scale: the device pixel ratio is inf"},
#ifdef ORBELLE_QT6
        {{"orbelle at -1", ORBELLE_PATH, {}, {"QT_SCALE_FACTOR=-1"}, ""}, "orbelle: no usable scale: the device pixel ratio is -1"},
        {{"orbelle at 0", ORBELLE_PATH, {}, {"QT_SCALE_FACTOR=0"}, ""}, "orbelle: no usable scale: the device pixel ratio is 0"},
        {{"trivane at -1", TRIVANE_PATH, {}, {"QT_SCALE_FACTOR=-1"}, ""}, "trivane: no usable scale: the device pixel ratio is -1"},
        {{"trivane at 0", TRIVANE_PATH, {}, {"QT_SCALE_FACTOR=0"}, ""}, "trivane: no usable scale: the device pixel ratio is 0"},
#endif
    };
    expectEachSaysSoAndFails(cases);
}

// At a large ratio that still leaves a pixel the window is held to the driver's limits, and closes
// cleanly. The limits are lowered so that the frame stays small enough to capture.
#ifdef ORBELLE_QT6
TEST(ScaleTest, EachProgramShowsItsPictureAtALargeScale)
{
    expectEachShowsThePicture({
        {{"orbelle at 1000 with limits of 1000 pixels", ORBELLE_PATH, {}, with(glLimitsOf(1000), "QT_SCALE_FACTOR=1000"), ""},
         false, 1000, 1000},
    });
    WindowProbe probe;
    ASSERT_TRUE(probe.isConnected()) << "these tests need an X display; scripts/test provides one";
    // Of one logical pixel: at Qt's default size the window would take gigabytes.
    const std::unique_ptr<LaunchedProgram> program =
        startProgram({"trivane at 1000", TRIVANE_PATH, {"-geometry", "1x1"}, {"QT_SCALE_FACTOR=1000"}, ""});
    ASSERT_GT(program->pid(), 0);
    const XWindow window = probe.waitForWindowOf(program->pid(), kTimeoutMs);
    ASSERT_NE(window, 0u) << "a window is shown";
    probe.requestClose(window);
    EXPECT_EQ(program->waitForExit(kTimeoutMs), 0);
}
#endif

#ifndef ORBELLE_QT6
TEST(ScaleTest, OnQt5EachProgramDrawsAtOneWhereTheScaleFactorIsNotAboveZero)
{
    expectEachShowsThePicture({
        {{"orbelle at -1", ORBELLE_PATH, {}, {"QT_SCALE_FACTOR=-1"}, ""}, false, 0, 0},
        {{"orbelle at 0", ORBELLE_PATH, {}, {"QT_SCALE_FACTOR=0"}, ""}, false, 0, 0},
        {{"trivane at -1", TRIVANE_PATH, {}, {"QT_SCALE_FACTOR=-1"}, ""}, true, 0, 0},
        {{"trivane at 0", TRIVANE_PATH, {}, {"QT_SCALE_FACTOR=0"}, ""}, true, 0, 0},
    });
}
#endif

// With no font, Qt 5 drew no "Hello" and Qt 6 five boxes, and trivane exited 0.
TEST(FontTest, TrivaneSaysSoAndFailsWhenFontconfigHasNoFont)
{
    const std::string config = std::string(::testing::TempDir()) + "no-fonts-" + std::to_string(getpid()) + ".conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    expectEachSaysSoAndFails({
        {{"a fontconfig with no fonts", TRIVANE_PATH, {}, {"FONTCONFIG_FILE=" + config}, ""},
         "trivane: no font to draw with"},
    });
    std::remove(config.c_str());
}

// Standard error on a pipe whose reader has exited, as descriptor 9 of the started programs.
class BrokenPipe
{
public:
    BrokenPipe()
    {
        // A test runner may ignore SIGPIPE, and the programs would inherit that: they must ignore
        // it themselves.
        previous_ = std::signal(SIGPIPE, SIG_DFL);
        int ends[2];
        if (pipe(ends) == 0) {
            close(ends[0]);
            if (dup2(ends[1], kDescriptor) == kDescriptor)
                broken_ = true;
            close(ends[1]);
        }
    }
    ~BrokenPipe()
    {
        close(kDescriptor);
        std::signal(SIGPIPE, previous_);
    }
    BrokenPipe(const BrokenPipe&) = delete;
    BrokenPipe& operator=(const BrokenPipe&) = delete;

    bool isBroken() const { return broken_; }
    static const char* redirection() { return "2>&9"; }

private:
    static const int kDescriptor = 9;
    bool broken_ = false;
    void (*previous_)(int) = SIG_DFL;
};

// Qt's first warning, or the program's own line, ended the program with SIGPIPE.
TEST(BrokenStandardErrorTest, TheProgramsShowTheirPicturesWithStandardErrorOnABrokenPipe)
{
    const BrokenPipe pipe;
    ASSERT_TRUE(pipe.isBroken());
    expectEachShowsThePicture({
        {{"trivane with a warning from Qt", TRIVANE_PATH, {"-style", "nonexistent"}, {"XDG_RUNTIME_DIR"}, pipe.redirection()},
         true, 0, 0},
        {{"orbelle with a warning from Qt", ORBELLE_PATH, {"-style", "nonexistent"}, {"XDG_RUNTIME_DIR"}, pipe.redirection()},
         false, 0, 0},
    });
}

TEST(BrokenStandardErrorTest, TheProgramsEndWithStatusOneWhenTheyCannotStartAndStandardErrorIsABrokenPipe)
{
    const BrokenPipe pipe;
    ASSERT_TRUE(pipe.isBroken());
    WindowProbe probe;
    ASSERT_TRUE(probe.isConnected()) << "these tests need an X display; scripts/test provides one";
    const Start starts[] = {
        {"orbelle without OpenGL", ORBELLE_PATH, {}, {"QT_XCB_GL_INTEGRATION=none"}, pipe.redirection()},
        {"orbelle without a platform", ORBELLE_PATH, {"-platform", "nonexistent"}, {}, pipe.redirection()},
        {"trivane without a platform", TRIVANE_PATH, {"-platform", "nonexistent"}, {}, pipe.redirection()},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        const std::unique_ptr<LaunchedProgram> program = startProgram(start);
        ASSERT_GT(program->pid(), 0);
        EXPECT_EQ(expectEndsWithoutAWindow(probe, *program), 1);
    }
}

// With HOME where there is no directory, Qt 6 made it, and its shader cache inside. Neither program
// writes anything of its own. The libraries' caches, which the manual pages name with the settings
// that turn them off, are kept out of the test: Mesa's is off, and fontconfig, which makes a missing
// HOME to cache a font folder that the system's cache lacks when it may not write that one (as any
// user but root), finds a folder of the test's first.
TEST(NoFilesTest, TheProgramsCreateNoDirectoryWhereHomeIsMissing)
{
    const std::string home = std::string(::testing::TempDir()) + "missing-home-" + std::to_string(getpid());
    const std::string fontCache = home + "-font-cache";
    const std::string fontConfig = home + "-fonts.conf";
    ASSERT_EQ(mkdir(fontCache.c_str(), 0700), 0) << fontCache;
    std::ofstream(fontConfig) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>" << fontCache
                              << "</cachedir>\n  <include>/etc/fonts/fonts.conf</include>\n</fontconfig>\n";
    const std::vector<std::string> environment{"HOME=" + home, "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                               "MESA_SHADER_CACHE_DISABLE=true", "FONTCONFIG_FILE=" + fontConfig};
    expectEachShowsThePicture({
        {{"orbelle", ORBELLE_PATH, {}, environment, ""}, false, 0, 0},
        {{"trivane", TRIVANE_PATH, {}, environment, ""}, true, 0, 0},
    });
    EXPECT_NE(access(home.c_str(), F_OK), 0) << home << " was created";
    std::system(("rm -rf '" + home + "' '" + fontCache + "'").c_str());
    std::remove(fontConfig.c_str());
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
