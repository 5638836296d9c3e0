// The handler of failed starts in a child that takes the programs' start-up steps: a start that Qt
// cannot make ends in one line and status 1; any other fatal message aborts as Qt's do, so that a
// fault such as a failed assertion keeps its SIGABRT, its core dump and its sanitizer's report.
#include "launched_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const int kTimeoutMs = 30000;
const int kAborted = 128 + SIGABRT;

struct Ending
{
    const char* name;
    const char* how;
    std::vector<std::string> environment;
    int status;
    // How the child's one line begins where it has one, "" where it must have none.
    const char* line;
    // Words of Qt's own message, which is written in every case.
    const char* qtWrites;
};

// The platforms are chosen so that none needs a display: a plugin that is not there, a display
// that is not there, and the offscreen platform, which starts anywhere.
const Ending kEndings[] = {
    {"Qt finds no platform plugin", "start", {"QT_QPA_PLATFORM=nonexistent"}, 1,
     "start_up_child: cannot start: could not find the Qt platform plugin \"nonexistent\"",
     "This application failed to start"},
    {"Qt cannot reach the display", "start", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:4711"}, 1,
     "start_up_child: cannot start: could not connect to display :4711; this application failed to start",
     "This application failed to start"},
    {"a failed assertion once Qt has started", "assert", {"QT_QPA_PLATFORM=offscreen"}, kAborted, "",
     "ASSERT: \"slot < normalTableSize\""},
    {"a fatal message of the program's own", "fatal", {"QT_QPA_PLATFORM=offscreen"}, kAborted, "",
     "the table has no slots"},
    {"a fatal message before the application", "fatal-first", {"QT_QPA_PLATFORM=offscreen"}, kAborted, "",
     "the table has no slots"},
    {"a failed start's words once the window is shown", "after-show", {"QT_QPA_PLATFORM=offscreen"}, kAborted, "",
     "This application failed to start"},
};

std::string contentsOf(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> linesOfItsOwn(const std::string& text)
{
    std::vector<std::string> ours;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("start_up_child:", 0) == 0)
            ours.push_back(line);
    return ours;
}

TEST(StartUpFatalMessageTest, OnlyAFailedStartEndsInOneLineAndStatusOne)
{
    const std::string errorPath = std::string(::testing::TempDir()) + "start-up-" + std::to_string(getpid());
    for (const Ending& c : kEndings) {
        SCOPED_TRACE(c.name);
        LaunchedProgram child(START_UP_CHILD_PATH, {c.how}, c.environment, errorPath);
        ASSERT_GT(child.pid(), 0);
        EXPECT_EQ(child.waitForExit(kTimeoutMs), c.status);
        const std::string error = contentsOf(errorPath);
        EXPECT_NE(error.find(c.qtWrites), std::string::npos) << error;
        const std::vector<std::string> ours = linesOfItsOwn(error);
        if (*c.line == '\0') {
            EXPECT_TRUE(ours.empty()) << error;
        } else {
            EXPECT_EQ(ours.size(), 1u) << error;
            for (const std::string& line : ours)
                EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
        }
    }
    std::remove(errorPath.c_str());
}

}  // namespace
