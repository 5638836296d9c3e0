/*
 * Turns the values a GL context reports into a reason for refusing it and a largest frame size,
 * without calling GL.
 */
#include "gl_requirements.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The least of limit and the positive ones of reported.
int leastReported(int limit, int reported)
{
    return reported > 0 ? std::min(limit, reported) : limit;
}

}  // namespace

std::string fixedFunctionShortfall(const char* version, bool coreProfile)
{
    if (!version || !*version)
        return "the context names no OpenGL version, so it cannot draw";
    // Tested before the number: "OpenGL ES 3.2" starts with no digit and would get the vaguer
    // message below.
    if (std::strncmp(version, "OpenGL ES", 9) == 0)
        return std::string("OpenGL ES has no glBegin (") + version + ")";
    // "MAJOR.MINOR", then anything: the release, a vendor's words.
    const char* c = version;
    while (isDigit(*c))
        ++c;
    // c[1] is read only after a dot, so never past the terminator; "4." fails here.
    if (c == version || *c != '.' || !isDigit(c[1]))
        return std::string("the context's OpenGL version \"") + version + "\" is not one it can draw with";
    if (coreProfile)
        return std::string("a core profile has no glBegin (") + version + ")";
    return "";
}

FrameLimit drawableFrameLimit(int maxViewportWidth, int maxViewportHeight, int maxTextureSize,
                              int maxRenderbufferSize)
{
    // Texture 16384 and renderbuffer 8192 give 8192; a 16384 x 4096 viewport then leaves 8192 x
    // 4096.
    const int square = leastReported(leastReported(INT_MAX, maxTextureSize), maxRenderbufferSize);
    return {leastReported(square, maxViewportWidth), leastReported(square, maxViewportHeight)};
}
