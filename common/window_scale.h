#ifndef COMMON_WINDOW_SCALE_H
#define COMMON_WINDOW_SCALE_H

#include <string>

class QWidget;

// Why a window cannot be shown at the device pixel ratio ratio when each side of it may hold at
// most limitDevicePixels device pixels, or the empty string when it can: it cannot when the ratio
// is not a positive finite number (NaN, zero, negative, infinite), or when logicalPixelsWithin,
// floor(limit / ratio), leaves less than one logical pixel a side.
std::string scaleShortfall(double ratio, int limitDevicePixels);

// Before the window is shown: whether its screen's device pixel ratio leaves it at least one
// pixel within limitDevicePixels a side. When not, says so in one line on standard error,
// "program: no usable scale: ...", and the window must not be shown.
bool requireUsableScale(const QWidget& window, int limitDevicePixels, const char* program);

#endif
