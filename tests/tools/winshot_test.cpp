#include "launched_program.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// winshot gets far longer to wait for a window than the test gives it to end: a winshot that
// waits for a window after its program has exited fails by the test's timeout.
const int kTimeoutMs = 30000;
const char* const kWinshotTimeoutSeconds = "120";

std::string tempPath(const std::string& name)
{
    return std::string(::testing::TempDir()) + name + "-" + std::to_string(getpid());
}

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

struct WinshotRun
{
    int status;
    std::string errors;
    QImage screenshot;
};

WinshotRun runWinshot(const std::vector<std::string>& options, const std::vector<std::string>& command)
{
    const std::string shotPath = tempPath("winshot.png");
    const std::string errorPath = tempPath("winshot-errors");
    std::remove(shotPath.c_str());
    std::vector<std::string> arguments = options;
    arguments.push_back(shotPath);
    arguments.insert(arguments.end(), command.begin(), command.end());
    LaunchedProgram winshot(WINSHOT_PATH, arguments, {}, errorPath);
    WinshotRun run;
    run.status = winshot.waitForExit(kTimeoutMs);
    run.errors = contentsOf(errorPath);
    run.screenshot = QImage(QString::fromStdString(shotPath));
    std::remove(shotPath.c_str());
    std::remove(errorPath.c_str());
    return run;
}

// A program that ends before winshot has a frame of it: its own status, at once, and no picture.
struct EarlyEndCase
{
    const char* name;
    std::vector<std::string> command;
    int status;
    const char* says;
};

TEST(WinshotTest, HandsBackTheStatusOfAProgramThatEndsFirst)
{
    const EarlyEndCase cases[] = {
        {"exit 1 without a window", {EXITING_CHILD_PATH, "exit", "1"}, 1, "exited with status 1 before it showed a window"},
        {"exit 5 without a window", {EXITING_CHILD_PATH, "exit", "5"}, 5, "exited with status 5 before it showed a window"},
        {"SIGSEGV without a window", {EXITING_CHILD_PATH, "signal", std::to_string(SIGSEGV)}, 128 + SIGSEGV,
         "exited with status 139 before it showed a window"},
        {"exit 1 after its first paint", {WINDOW_CHILD_PATH, "flash"}, 1, "exited with status 1 before"},
    };
    for (const EarlyEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WinshotRun run = runWinshot({"--timeout", kWinshotTimeoutSeconds}, c.command);
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        EXPECT_TRUE(run.screenshot.isNull());
    }
}

TEST(WinshotTest, StopsAProgramThatShowsNoWindowInTime)
{
    const std::string pidPath = tempPath("winshot-hang");
    std::remove(pidPath.c_str());
    const WinshotRun run = runWinshot({"--timeout", "2"}, {EXITING_CHILD_PATH, "hang", pidPath});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("showed no window in 2 s; stopping it"), std::string::npos) << run.errors;
    pid_t pid = -1;
    std::ifstream(pidPath) >> pid;
    ASSERT_GT(pid, 0) << "the hanging program ran";
    // winshot killed and reaped its child before it exited.
    EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "process " << pid << " is still there";
    std::remove(pidPath.c_str());
}

// A program whose window stays: its first frame, whatever its size, then its status after the close.
struct FrameCase
{
    const char* name;
    std::vector<std::string> command;
    QSize size;
};

TEST(WinshotTest, SavesTheFirstFrameAndHandsBackTheStatusAfterTheClose)
{
    const FrameCase cases[] = {
        {"a window that appears late", {WINDOW_CHILD_PATH, "late", "1500", "-geometry", "120x90"}, {120, 90}},
        {"a window of one pixel", {WINDOW_CHILD_PATH, "colour", "336699", "-geometry", "1x1"}, {1, 1}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WinshotRun run = runWinshot({}, c.command);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.screenshot.size(), c.size);
    }
}

}  // namespace
