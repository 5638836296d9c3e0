#ifndef TOOLS_LAUNCHED_PROGRAM_H
#define TOOLS_LAUNCHED_PROGRAM_H

#include <string>
#include <vector>

#include <sys/types.h>

// A child process started from a path and argument list, without a shell in between.
class LaunchedProgram
{
public:
    // Starts the program with "NAME=value" entries added to this process's environment and, when
    // errorPath is not empty, its standard error written to that file; pid() is -1 when it could
    // not be started.
    LaunchedProgram(const std::string& path, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}, const std::string& errorPath = "");
    // Kills the child if it is still running, so that no test leaves one behind.
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    pid_t pid() const;

    // Waits for the child to end: its exit status, 128 + the signal if a signal ended it (as a
    // shell reports it), or -1 if it was still running after timeoutMs. Once the child has ended,
    // every later call returns the same at once.
    int waitForExit(int timeoutMs);

    // Resident set size in KiB from /proc, or -1 once the process is gone.
    long residentKiB() const;

private:
    pid_t pid_;
    bool reaped_;
    int exitStatus_;
};

#endif
