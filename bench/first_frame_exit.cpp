// Preloaded by the startup benchmark: ends the process as soon as its first frame has been swapped
// to the window, so that the time from start to exit is the time to the first frame. It works as
// the tests' paint counter does; tests/interposers/README.md describes both.
#include <GL/glx.h>

#include <dlfcn.h>
#include <unistd.h>

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static const auto real = reinterpret_cast<void (*)(Display*, GLXDrawable)>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real(display, drawable);
    glXWaitGL();
    _exit(0);
}
