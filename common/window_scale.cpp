#include "window_scale.h"

#include "logical_pixels.h"

#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {

// The ratio as a user would have written it: "0.5", "-1", "1000", "nan".
std::string ratioAsWritten(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::string scaleShortfall(double ratio, int limitDevicePixels)
{
    if (!isUsableDevicePixelRatio(ratio))
        return "the device pixel ratio is " + ratioAsWritten(ratio) + ", not a positive number";
    if (logicalPixelsWithin(limitDevicePixels, ratio) < 1)
        return "at a device pixel ratio of " + ratioAsWritten(ratio) + " a window of at most " +
               std::to_string(limitDevicePixels) + " pixels a side has less than one pixel";
    return "";
}

bool requireUsableScale(const QWidget& window, int limitDevicePixels, const char* program)
{
    // The screen's ratio: a widget that has no window yet reports 1 on Qt 6. With no screen at all
    // there is no ratio to judge, and Qt itself stops when the window is made.
    const QScreen* screen = window.screen();
    if (!screen)
        return true;
    const std::string shortfall = scaleShortfall(screen->devicePixelRatio(), limitDevicePixels);
    if (shortfall.empty())
        return true;
    std::fprintf(stderr, "%s: no usable scale: %s\n", program, shortfall.c_str());
    return false;
}
