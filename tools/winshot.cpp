// Runs a windowed program, saves a PNG of its first full frame, then closes the window as a
// window manager would and exits with the program's own status.
#include "launched_program.h"
#include "window_probe.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: winshot OUTPUT.png PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    WindowProbe probe;
    if (!probe.isConnected()) {
        std::fprintf(stderr, "winshot: cannot open the X display '%s'\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    LaunchedProgram program(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (program.pid() < 0) {
        std::perror("winshot: fork");
        return 1;
    }
    const XWindow window = probe.waitForWindowOf(program.pid(), 30000);
    if (!window) {
        std::fprintf(stderr, "winshot: %s showed no window\n", argv[2]);
        return 1;
    }
    const QImage frame = probe.waitForSteadyFrame(window, 30000);
    if (frame.isNull() || !frame.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "winshot: could not capture a full frame of %s\n", argv[2]);
        return 1;
    }
    std::printf("screenshot: %s\n", argv[1]);
    probe.requestClose(window);
    const int status = program.waitForExit(30000);
    if (status < 0) {
        std::fprintf(stderr, "winshot: %s did not exit after its window was closed\n", argv[2]);
        return 1;
    }
    return status;
}
