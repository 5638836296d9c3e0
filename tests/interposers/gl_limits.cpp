// Preloaded into orbelle by the hostile-condition tests: a driver that can draw no frame larger
// than $GL_LIMITS_SIDE pixels a side, as older drivers report (2,048 or 4,096), so that a test
// window beyond the limits still fits the test's display. It passes every call on and lowers
// only what glGetIntegerv reports for the viewport, texture and renderbuffer limits.
#include <GL/gl.h>
#include <GL/glext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

extern "C" void glGetIntegerv(GLenum name, GLint* values)
{
    static const auto real = reinterpret_cast<void (*)(GLenum, GLint*)>(dlsym(RTLD_NEXT, "glGetIntegerv"));
    real(name, values);
    const char* side = std::getenv("GL_LIMITS_SIDE");
    if (!side)
        return;
    const GLint limit = std::atoi(side);
    switch (name) {
    case GL_MAX_VIEWPORT_DIMS:
        values[1] = std::min(values[1], limit);
        values[0] = std::min(values[0], limit);
        break;
    case GL_MAX_TEXTURE_SIZE:
    case GL_MAX_RENDERBUFFER_SIZE:
        values[0] = std::min(values[0], limit);
        break;
    default:
        break;
    }
}
