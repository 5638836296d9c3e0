#include "PhongTriangle.h"

#include <cfloat>
#include <cmath>

// Wider intermediates (x87's 80 bits) would give the normals and the drawn line ends other bits; the build adds
// -msse2 -mfpmath=sse where that helps and stops where nothing does.
static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in float: on 32-bit x86, build with -msse2 -mfpmath=sse");

void vec3::normalize()
{
    const float sumOfSquares = x * x + y * y + z * z;
    const float reciprocal = static_cast<float>(1.0 / std::sqrt(static_cast<double>(sumOfSquares)));
    x *= reciprocal;
    y *= reciprocal;
    z *= reciprocal;
}

int lineEndCoordinate(float start, float length, float direction)
{
    const float product = length * direction;
    const float end = start + product;
    return static_cast<int>(end);
}

// The user assigns every field, so there is nothing to set here.
PhongTriangle::PhongTriangle()
{
}

PhongTriangle::~PhongTriangle()
{
}
