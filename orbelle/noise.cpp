#include "noise.h"

#include <cfloat>
#include <cmath>

// Wider intermediates (x87's 80 bits) would give the table and the drawn vertices other bits; the build adds
// -msse2 -mfpmath=sse where that helps and stops where nothing does.
static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in float: on 32-bit x86, build with -msse2 -mfpmath=sse");

// ---- vec3 operations --------------------------------------------------------------------------

vec3 Add(vec3 a, vec3 b)
{
    return vec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

float DotProduct(vec3 a, vec3 b)
{
    const float p = a.x * b.x;
    const float q = a.y * b.y;
    const float s = a.z * b.z;
    const float t = p + q;
    return t + s;
}

float Length(vec3 v)
{
    const float d = DotProduct(v, v);
    // A double root rounded once to float is the correctly rounded float root.
    return static_cast<float>(std::sqrt(static_cast<double>(d)));
}

vec3 Normalize(vec3 v)
{
    const float len = Length(v);
    if (len == 0.0f)
        return v;
    const float r = 1.0f / len;
    return vec3(v.x * r, v.y * r, v.z * r);
}

// ---- The normal table ------------------------------------------------------------------------

vec3 normalTable[normalTableSize];

void initNormalTable()
{
    for (int i = 0; i < normalTableSize; ++i)
        normalTable[i] = vec3(0.0f, 0.0f, 0.0f);
}

void buildNormalTable()
{
    normalTable[0] = vec3(0.0f, 1.0f, 0.0f);
    normalTable[1] = vec3(0.0f, -1.0f, 0.0f);
    normalTable[2] = vec3(0.0f, 0.0f, 1.0f);
    normalTable[3] = vec3(0.0f, 0.0f, -1.0f);
    normalTable[4] = vec3(1.0f, 0.0f, 0.0f);
    normalTable[5] = vec3(-1.0f, 0.0f, 0.0f);

    // The corner order of each face decides which midpoint lands in which slot.
    recursiveBuildNormalTable(0, 0, 2, 4, 0);
    recursiveBuildNormalTable(1, 2, 5, 0, 0);
    recursiveBuildNormalTable(2, 3, 4, 0, 0);
    recursiveBuildNormalTable(3, 5, 0, 3, 0);
    recursiveBuildNormalTable(4, 1, 2, 4, 0);
    recursiveBuildNormalTable(5, 1, 2, 5, 0);
    recursiveBuildNormalTable(6, 4, 1, 3, 0);
    recursiveBuildNormalTable(7, 1, 3, 5, 0);
}

void recursiveBuildNormalTable(int code, int a, int b, int c, int shift)
{
    if (shift > 11)
        return;
    shift += 3;

    const int ab = code + (1 << shift);
    const int ac = code + (2 << shift);
    const int bc = code + (3 << shift);
    normalTable[ab] = Normalize(Add(normalTable[a], normalTable[b]));
    normalTable[ac] = Normalize(Add(normalTable[a], normalTable[c]));
    normalTable[bc] = Normalize(Add(normalTable[b], normalTable[c]));

    recursiveBuildNormalTable(code, a, ab, ac, shift);
    recursiveBuildNormalTable(ab, ab, bc, b, shift);
    recursiveBuildNormalTable(ac, ac, c, bc, shift);
    recursiveBuildNormalTable(bc, bc, ab, ac, shift);
}

// ---- Noise functions -------------------------------------------------------------------------

float perlinNoise(float x, float y, float z)
{
    const float p = x * 0.13f;
    const float q = y * 0.23f;
    const float s = p + q;
    const float t = z * 0.33f;
    const float u = s + t;
    return u + 0.43f;
}

vec3 perlinNoise3(float x, float y, float z)
{
    const float n = perlinNoise(x, y, z);
    return vec3(n / 0.213f, n / 0.123f, n / 0.133f);
}
