#ifndef SUPPORT_BIT_PATTERNS_H
#define SUPPORT_BIT_PATTERNS_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

// Expected results are written as bit patterns, so a check never depends on the arithmetic it checks.
inline std::uint32_t bitsOf(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline std::uint64_t bitsOf(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

inline float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The bit patterns of a vector's x, y and z: an expected result, or one slot of the table.
struct Bits3
{
    std::uint32_t x, y, z;
};

inline bool operator==(Bits3 a, Bits3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline bool operator!=(Bits3 a, Bits3 b)
{
    return !(a == b);
}

// x first, then y, then z: an order for maps keyed by a slot's bits.
inline bool operator<(Bits3 a, Bits3 b)
{
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
}

// The patterns of any vector's x, y and z, a NaN's payload and a zero's sign kept.
template <typename Vector>
Bits3 bits3Of(const Vector& v)
{
    return {bitsOf(v.x), bitsOf(v.y), bitsOf(v.z)};
}

// "x y z" as eight hex digits each, for a failure message.
inline std::string hexBits(float x, float y, float z)
{
    char text[32];
    std::snprintf(text, sizeof text, "%08X %08X %08X", static_cast<unsigned>(bitsOf(x)),
                  static_cast<unsigned>(bitsOf(y)), static_cast<unsigned>(bitsOf(z)));
    return text;
}

inline std::string hexBits(Bits3 b)
{
    return hexBits(floatFromBits(b.x), floatFromBits(b.y), floatFromBits(b.z));
}

// As hexBits, so that a failed comparison shows the three patterns.
inline std::ostream& operator<<(std::ostream& out, Bits3 b)
{
    return out << hexBits(b);
}

#endif
