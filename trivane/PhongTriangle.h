#ifndef TRIVANE_PHONGTRIANGLE_H
#define TRIVANE_PHONGTRIANGLE_H

// Three single-precision floats, left uninitialised until assigned.
struct vec3
{
    float x, y, z;

    // (x, y, z) * float(1.0 / sqrt(double((x*x + y*y) + z*z))), one reciprocal for all three fields.
    // No input is checked: the zero vector becomes NaNs, underflowing squares give signed infinities
    // and an overflowing sum gives signed zeros.
    void normalize();
};

// int(start + float(length * direction)): the product, then the sum, each rounded to float, then
// truncated toward zero, as the integer drawing calls take it. A NaN sum, or one beyond int's
// range, has no int value.
int lineEndCoordinate(float start, float length, float direction);

// One triangle with a normal at each corner; normals[i] belongs to positions[i].
struct PhongTriangle
{
    PhongTriangle();
    ~PhongTriangle();

    vec3 positions[3];
    vec3 normals[3];
};

#endif
