// A child for the launcher's tests, without a window: ends the way its argument says.
//   exit N         exits with status N
//   signal N       is killed by signal N (no core file)
//   hang PIDFILE   writes its pid to PIDFILE and waits until it is killed
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "exit") == 0)
        return std::atoi(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "signal") == 0) {
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const int signalNumber = std::atoi(argv[2]);
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return 100;  // a signal that does not end a process
    }
    if (argc == 3 && std::strcmp(argv[1], "hang") == 0) {
        FILE* pidFile = std::fopen(argv[2], "w");
        if (!pidFile)
            return 101;
        std::fprintf(pidFile, "%d\n", int(getpid()));
        std::fclose(pidFile);
        for (;;)
            pause();
    }
    std::fprintf(stderr, "usage: exiting_child exit N | signal N | hang PIDFILE\n");
    return 102;
}
