/*
 * Converts a device-pixel limit into whole logical pixels, rounding down.
 */
#include "logical_pixels.h"

#include <algorithm>
#include <climits>
#include <cmath>

bool isUsableDevicePixelRatio(double ratio)
{
    return std::isfinite(ratio) && ratio > 0.0;
}

int logicalPixelsWithin(int devicePixels, double ratio)
{
    if (!isUsableDevicePixelRatio(ratio))
        return 0;
    const double logical = std::floor(static_cast<double>(devicePixels) / ratio);
    // Clamping first keeps the cast defined: INT_MAX at ratio 0.5 exceeds int.
    return static_cast<int>(std::clamp(logical, 0.0, static_cast<double>(INT_MAX)));
}
