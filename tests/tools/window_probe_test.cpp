#include "launched_program.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

namespace {

const int kTimeoutMs = 30000;

// One that 16 bits per pixel (5, 6 and 5 bits) hold exactly: each channel's 8-bit value is its
// top bits widened back to 8, so a capture that scales a channel wrongly (shifts instead of
// scaling, takes the wrong width or the wrong mask) changes it.
const QRgb kKnownColour = qRgb(206, 81, 33);
const char* const kKnownColourName = "ce5121";

#define ASSERT_DISPLAY(probe) \
    ASSERT_TRUE((probe).isConnected()) << "these tests need an X display; scripts/test provides one"

// Whether a window of the program was mapped, told by a watch that starts before the program.
struct MapCase
{
    const char* name;
    const char* path;
    std::vector<std::string> arguments;
    bool mapped;
    int status;
};

TEST(WindowProbeTest, TellsWhetherAProgramMappedAWindowHoweverBriefly)
{
    const MapCase cases[] = {
        {"a window shown until its first paint", WINDOW_CHILD_PATH, {"flash"}, true, 1},
        // Gone before anyone but the server saw it: whose it was cannot be read, so it counts.
        {"a window mapped and destroyed under a server grab", X_CHILD_PATH, {"flash"}, true, 1},
        {"a window made but never shown", WINDOW_CHILD_PATH, {"unmapped"}, false, 3},
        {"no window at all", EXITING_CHILD_PATH, {"exit", "1"}, false, 1},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowProbe probe;
        ASSERT_DISPLAY(probe);
        LaunchedProgram program(c.path, c.arguments);
        EXPECT_EQ(program.waitForExit(kTimeoutMs), c.status);
        EXPECT_EQ(probe.windowWasMapped(program.pid()), c.mapped);
    }
}

TEST(WindowProbeTest, AWindowNamedAsAnotherProgramsIsNotThisOnes)
{
    WindowProbe probe;
    ASSERT_DISPLAY(probe);
    LaunchedProgram program(X_CHILD_PATH, {"foreign"});
    ASSERT_GT(program.pid(), 0);
    const pid_t named = 1;
    EXPECT_NE(probe.waitForWindowOf(named, kTimeoutMs), 0u) << "the window names process 1";
    EXPECT_TRUE(probe.windowWasMapped(named));
    EXPECT_FALSE(probe.windowWasMapped(program.pid()));
}

// A child with a window and a probe of its own, made first; closes the window when asked.
class ChildWindow
{
public:
    ChildWindow(const std::string& path, const std::vector<std::string>& arguments)
        : program_(path, arguments)
    {
        if (probe_.isConnected() && program_.pid() > 0)
            window_ = probe_.waitForWindowOf(program_.pid(), kTimeoutMs);
    }

    ::testing::AssertionResult hasWindow() const
    {
        if (window_ != 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no window; the X display is " << (probe_.isConnected() ? "" : "not ")
                                             << "open (scripts/test provides one)";
    }

    bool wasMapped() { return probe_.windowWasMapped(program_.pid()); }
    bool hasBeenDrawn() { return probe_.hasBeenDrawn(window_); }

    // Whether the window counts as drawn within the time, asked every 20 ms.
    bool drawnWithin(int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!hasBeenDrawn()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    QImage steadyFrame() { return probe_.waitForSteadyFrame(window_, kTimeoutMs); }
    void signal(int number) { kill(program_.pid(), number); }

    int close()
    {
        probe_.requestClose(window_);
        return program_.waitForExit(kTimeoutMs);
    }

private:
    WindowProbe probe_;
    LaunchedProgram program_;
    XWindow window_ = 0;
};

TEST(ChildWindowTest, FindsAWindowThatAppearsLate)
{
    // Later than the probe's first several looks, and than a program's usual start.
    ChildWindow child(WINDOW_CHILD_PATH, {"late", "1500"});
    ASSERT_TRUE(child.hasWindow());
    EXPECT_TRUE(child.wasMapped());
    EXPECT_FALSE(child.steadyFrame().isNull());
    EXPECT_EQ(child.close(), 0);
}

int pixelsNotOfTheKnownColour(const QImage& frame)
{
    int other = 0;
    QRgb first = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) != kKnownColour && other++ == 0)
                first = frame.pixel(x, y);
    if (other)
        ADD_FAILURE() << other << " pixels not " << QColor(kKnownColour).name().toStdString() << ", the first "
                      << QColor(first).name().toStdString();
    return other;
}

// A window shows what was on the screen below it until its program paints: that is no frame,
// steady as it is.
TEST(ChildWindowTest, TakesNoFrameBeforeTheProgramHasDrawnOne)
{
    ChildWindow child(X_CHILD_PATH, {"slow", kKnownColourName, "1000"});
    ASSERT_TRUE(child.hasWindow());
    const QImage frame = child.steadyFrame();
    EXPECT_EQ(frame.size(), QSize(64, 48));
    EXPECT_EQ(pixelsNotOfTheKnownColour(frame), 0);
    EXPECT_EQ(child.close(), 0);
}

// The damage check on its own: a window mapped without a background shows what was on the screen
// below it, often of one colour, until its program paints; the program has drawn nothing then,
// however long the window stays so. The child paints when told, after the first look.
TEST(ChildWindowTest, CountsAWindowAsDrawnOnlyOnceTheProgramHasPaintedIt)
{
    ChildWindow child(X_CHILD_PATH, {"told", kKnownColourName});
    ASSERT_TRUE(child.hasWindow());
    EXPECT_FALSE(child.hasBeenDrawn()) << "mapped, and not painted yet";
    child.signal(SIGUSR1);
    EXPECT_TRUE(child.drawnWithin(kTimeoutMs)) << "painted";
    EXPECT_EQ(child.close(), 0);
}

// The first full frame of a window of the known colour at each size, down to one pixel, which a
// frame of one colour can only be.
TEST(ChildWindowTest, CapturesAKnownColourExactlyAtAnySize)
{
    struct SizeCase
    {
        int width;
        int height;
    };
    const SizeCase sizes[] = {{1, 1}, {3, 2}, {160, 120}};
    for (const SizeCase& size : sizes) {
        const std::string geometry = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(geometry);
        ChildWindow child(WINDOW_CHILD_PATH, {"colour", kKnownColourName, "-geometry", geometry});
        ASSERT_TRUE(child.hasWindow());
        const QImage frame = child.steadyFrame();
        EXPECT_EQ(frame.size(), QSize(size.width, size.height));
        EXPECT_EQ(pixelsNotOfTheKnownColour(frame), 0);
        EXPECT_EQ(child.close(), 0);
    }
}

}  // namespace
