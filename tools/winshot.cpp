// Runs a windowed program, saves a PNG of its first full frame, then closes the window as a
// window manager would and exits with the program's own status. A program that ends first, with
// or without a window, ends winshot at once with its status.
#include "launched_program.h"
#include "window_probe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kDefaultTimeoutSeconds = 30;

int usage()
{
    std::fprintf(stderr, "usage: winshot [--timeout SECONDS] OUTPUT.png PROGRAM [ARGUMENT...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    int timeoutSeconds = kDefaultTimeoutSeconds;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeoutSeconds = std::atoi(argv[2]);
        if (timeoutSeconds <= 0)
            return usage();
        first = 3;
    }
    if (argc - first < 2)
        return usage();
    const char* output = argv[first];
    const char* path = argv[first + 1];
    const int timeoutMs = timeoutSeconds * 1000;

    WindowProbe probe;
    if (!probe.isConnected()) {
        std::fprintf(stderr, "winshot: cannot open the X display '%s'\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    LaunchedProgram program(path, std::vector<std::string>(argv + first + 2, argv + argc));
    if (program.pid() < 0) {
        std::perror("winshot: fork");
        return 1;
    }
    int status = -1;
    const auto running = [&program, &status] { return (status = program.waitForExit(0)) < 0; };

    // The program's own stderr says why it ended; this line says what became of the screenshot.
    const XWindow window = probe.waitForWindowOf(program.pid(), timeoutMs, running);
    if (!window && status >= 0) {
        std::fprintf(stderr, "winshot: %s exited with status %d before it showed a window\n", path, status);
        return status;
    }
    if (!window) {
        std::fprintf(stderr, "winshot: %s showed no window in %d s; stopping it\n", path, timeoutSeconds);
        return 1;
    }
    const QImage frame = probe.waitForSteadyFrame(window, timeoutMs, running);
    if (frame.isNull() && status >= 0) {
        std::fprintf(stderr, "winshot: %s exited with status %d before its first full frame\n", path, status);
        return status;
    }
    if (frame.isNull()) {
        std::fprintf(stderr, "winshot: no full frame of %s in %d s; stopping it\n", path, timeoutSeconds);
        return 1;
    }
    if (!frame.save(QString::fromLocal8Bit(output), "PNG")) {
        std::fprintf(stderr, "winshot: could not write %s; stopping %s\n", output, path);
        return 1;
    }
    std::printf("screenshot: %s\n", output);
    probe.requestClose(window);
    status = program.waitForExit(timeoutMs);
    if (status < 0) {
        std::fprintf(stderr, "winshot: %s did not exit within %d s of its window's close; stopping it\n", path,
                     timeoutSeconds);
        return 1;
    }
    return status;
}
