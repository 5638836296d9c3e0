#ifndef TESTS_GL_RECORDER_H
#define TESTS_GL_RECORDER_H

#include <string>
#include <vector>

// One fixed-function call as the paint issued it; every argument widened to double, which is exact.
struct GlCall
{
    std::string name;
    std::vector<double> args;
};

// The test binary defines the GL and GLU entry points itself, so the widget's calls land here
// instead of in the driver.
std::vector<GlCall>& recordedGlCalls();

#endif
