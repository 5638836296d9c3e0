// The viewer's arithmetic, in three sections: the vec3 record and its operations, the normal
// table and its build, and the two noise functions.
#ifndef ORBELLE_NOISE_H
#define ORBELLE_NOISE_H

// ---- vec3 and its operations ------------------------------------------------------------------

// Three single-precision floats and nothing else: the table and GL read it as x, y, z in a row.
struct vec3
{
    float x, y, z;

    // Writes nothing, so the static table keeps the zeros it starts with.
    vec3() {}
    vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// (a.x + b.x, a.y + b.y, a.z + b.z), each sum rounded to float.
vec3 Add(vec3 a, vec3 b);

// (a.x*b.x + a.y*b.y) + a.z*b.z, each product and sum rounded to float.
float DotProduct(vec3 a, vec3 b);

// float(sqrt(double(DotProduct(v, v)))); 0 for the zero vector.
float Length(vec3 v);

// v * (1 / Length(v)), one float reciprocal; a vector of length exactly 0 comes back unchanged, a NaN length gives NaNs.
vec3 Normalize(vec3 v);

// ---- The normal table ------------------------------------------------------------------------

const int normalTableSize = 65536;

// Unit normals addressed by code: bits 0-2 face, then one 3-bit child digit per level; empty slots are (0, 0, 0).
extern vec3 normalTable[normalTableSize];

// Sets every slot to (+0, +0, +0).
void initNormalTable();

// Seeds slots 0-5 with the octahedron's corners, then subdivides its eight faces four levels deep.
void buildNormalTable();

// Stores the edge midpoints of triangle (a, b, c) at code + 1, 2, 3 << (shift + 3) and recurses; does nothing once shift > 11.
void recursiveBuildNormalTable(int code, int a, int b, int c, int shift);

// ---- Noise functions -------------------------------------------------------------------------

// ((0.13x + 0.23y) + 0.33z) + 0.43, each product and sum rounded to float. An affine function, not
// gradient noise; no input is degenerate beyond what IEEE arithmetic gives.
float perlinNoise(float x, float y, float z);

// perlinNoise(x, y, z) / (0.213, 0.123, 0.133), one true float division per component.
vec3 perlinNoise3(float x, float y, float z);

#endif
