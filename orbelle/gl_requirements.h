#ifndef ORBELLE_GL_REQUIREMENTS_H
#define ORBELLE_GL_REQUIREMENTS_H

#include <string>

// What the viewer's paint needs of a GL context, judged from what the context reports of itself:
// plain values in, so that the judgement needs no context.

// Why a context cannot run the paint's fixed-function calls (glBegin, the matrix stack), or the
// empty string when it can: it can when version, its GL_VERSION string, begins with a desktop
// "MAJOR.MINOR" and the context has no core profile. A null or empty version (indirect GLX that
// reaches no renderer), one of OpenGL ES, and one that begins with no number cannot.
std::string fixedFunctionShortfall(const char* version, bool coreProfile);

// The largest frame, in device pixels, whose every pixel GL can draw.
struct FrameLimit
{
    int width;
    int height;
};

// Each side is the least of the limits on it: the viewport's (GL_MAX_VIEWPORT_DIMS), the texture
// side (GL_MAX_TEXTURE_SIZE: the driver keeps the window's colour in one) and the renderbuffer
// side (GL_MAX_RENDERBUFFER_SIZE, for a frame drawn into a framebuffer object). A limit of 0 or
// less was not reported and is left out; a side with no limit at all is INT_MAX.
FrameLimit drawableFrameLimit(int maxViewportWidth, int maxViewportHeight, int maxTextureSize,
                              int maxRenderbufferSize);

#endif
