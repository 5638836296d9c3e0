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

LaunchedProgram::LaunchedProgram(const std::string& path, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment, const std::string& errorPath)
    : pid_(-1), reaped_(false)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // Dies with its parent, so a crashed test or tool never leaves a window behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (const std::string& entry : environment) {
            const std::size_t equals = entry.find('=');
            if (equals != std::string::npos)
                setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
        }
        if (!errorPath.empty()) {
            const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (error < 0 || dup2(error, STDERR_FILENO) < 0)
                _exit(127);
        }
        execv(path.c_str(), argv.data());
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
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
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
