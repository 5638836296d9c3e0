#ifndef COMMON_LOGICAL_PIXELS_H
#define COMMON_LOGICAL_PIXELS_H

// Whether ratio can be a device pixel ratio: a positive finite number (not NaN, zero, negative or
// infinite).
bool isUsableDevicePixelRatio(double ratio);

// floor(devicePixels / ratio), within [0, INT_MAX]: the most logical pixels whose device pixels
// stay within devicePixels at that device pixel ratio. A ratio that is not usable (see above)
// leaves no logical pixel: 0.
int logicalPixelsWithin(int devicePixels, double ratio);

#endif
