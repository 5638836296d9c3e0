#include "PhongTriangle.h"

#include <cmath>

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
