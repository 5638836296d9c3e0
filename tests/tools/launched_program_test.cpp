/*
 * Checks LaunchedProgram against real child processes: how an end becomes a status, what a timeout
 * leaves behind, and where the environment and standard error go. Waiting gives the child's
 * status, or -1 on a timeout, and leaving the object's scope must kill and reap a child still
 * running. Temporary file names carry the test's pid, so parallel runs do not share them.
 */
#include "launched_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kTimeoutMs = 30000;

// How a child ends, and the status a shell would give for it.
struct EndCase
{
    const char* name;
    std::string path;
    std::vector<std::string> arguments;
    int status;
};

TEST(LaunchedProgramTest, ReportsEachEndAsAShellDoes)
{
    const EndCase cases[] = {
        {"exit 0", EXITING_CHILD_PATH, {"exit", "0"}, 0},
        {"exit 1", EXITING_CHILD_PATH, {"exit", "1"}, 1},
        {"exit 127", EXITING_CHILD_PATH, {"exit", "127"}, 127},
        // A bare signal number (11) would look like an exit of the program's own.
        {"SIGSEGV", EXITING_CHILD_PATH, {"signal", std::to_string(SIGSEGV)}, 128 + SIGSEGV},
        {"SIGABRT, as Qt's qFatal", EXITING_CHILD_PATH, {"signal", std::to_string(SIGABRT)}, 128 + SIGABRT},
        {"SIGKILL", EXITING_CHILD_PATH, {"signal", std::to_string(SIGKILL)}, 128 + SIGKILL},
        {"a program that is not there", "/nonexistent/program", {}, 127},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchedProgram program(c.path, c.arguments);
        // Expected of the missing program too: its failure must show as status 127, not as a
        // missing pid.
        EXPECT_GT(program.pid(), 0);
        EXPECT_EQ(program.waitForExit(kTimeoutMs), c.status);
        EXPECT_EQ(program.waitForExit(0), c.status) << "asked again";
    }
}

bool processExists(pid_t pid)
{
    // Signal 0 only probes. EPERM still means the process exists, and so does a zombie, which
    // kill() finds until it is reaped.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

TEST(LaunchedProgramTest, AHangIsATimeoutAndTheChildIsKilledAndReaped)
{
    const std::string pidPath = std::string(::testing::TempDir()) + "hang-" + std::to_string(getpid());
    std::remove(pidPath.c_str());
    pid_t pid = -1;
    {
        LaunchedProgram program(EXITING_CHILD_PATH, {"hang", pidPath});
        ASSERT_GT(program.pid(), 0);
        pid = program.pid();
        // The child is running once it has written its pid.
        int written = -1;
        // The 10 ms wait paces the polling and ends it if the child exits early; a missing or
        // half-written file leaves written different from pid.
        while (written != pid && program.waitForExit(10) < 0) {
            std::ifstream pidFile(pidPath);
            pidFile >> written;
        }
        EXPECT_EQ(written, pid);
        EXPECT_EQ(program.waitForExit(200), -1) << "a timeout";
        EXPECT_TRUE(processExists(pid)) << "a timeout leaves the child to its owner";
    }
    EXPECT_FALSE(processExists(pid)) << "the child is gone, not even a zombie";
    // -1 means there is no such child left to wait for; an unreaped one would give its pid, or 0
    // while running.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "and it was reaped";
    std::remove(pidPath.c_str());
}

TEST(LaunchedProgramTest, AddsToTheEnvironmentAndWritesStandardErrorToAFile)
{
    const std::string errorPath = std::string(::testing::TempDir()) + "stderr-" + std::to_string(getpid());
    LaunchedProgram program("/bin/sh", {"-c", "echo \"$LAUNCHED_VALUE\" >&2; exit 4"}, {"LAUNCHED_VALUE=seen"},
                            errorPath);
    EXPECT_EQ(program.waitForExit(kTimeoutMs), 4);
    std::ifstream error(errorPath);
    std::string line;
    std::getline(error, line);
    EXPECT_EQ(line, "seen");
    std::remove(errorPath.c_str());
}

}  // namespace
