#include "launched_program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// This process's environment with each "NAME=value" entry of overrides put in place of, or beside,
// the entry of the same name.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides)
{
    std::vector<std::string> merged;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry; ++entry) {
        const std::string current(*entry);
        bool overridden = false;
        for (const std::string& override : overrides)
            overridden = overridden || nameOf(override) == nameOf(current);
        if (!overridden)
            merged.push_back(current);
    }
    for (const std::string& override : overrides)
        if (override.find('=') != std::string::npos)
            merged.push_back(override);
    return merged;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

LaunchedProgram::LaunchedProgram(const std::string& path, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment, const std::string& errorPath)
    : pid_(-1), reaped_(false), exitStatus_(-1)
{
    // Everything the child needs is built before fork: the parent may run threads, and after fork
    // the child may call only async-signal-safe functions, which setenv and malloc are not.
    std::vector<std::string> argumentStrings{path};
    argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentStrings = mergedEnvironment(environment);
    const std::vector<char*> argv = pointersTo(argumentStrings);
    const std::vector<char*> envp = pointersTo(environmentStrings);

    pid_ = fork();
    if (pid_ == 0) {
        // Dies with its parent, so a crashed test or tool never leaves a window behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!errorPath.empty()) {
            const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (error < 0 || dup2(error, STDERR_FILENO) < 0)
                _exit(127);
        }
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

LaunchedProgram::~LaunchedProgram()
{
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

pid_t LaunchedProgram::pid() const
{
    return pid_;
}

int LaunchedProgram::waitForExit(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0 && !reaped_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            exitStatus_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
            return exitStatus_;
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            return -1;
        // A fine poll, so that the start-up benchmark times an exit to the millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return exitStatus_;
}

long LaunchedProgram::residentKiB() const
{
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}
