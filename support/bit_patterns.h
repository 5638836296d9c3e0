#ifndef SUPPORT_BIT_PATTERNS_H
#define SUPPORT_BIT_PATTERNS_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// The bit patterns of a vector's x, y and z.
struct Bits3
{
    std::uint32_t x, y, z;
};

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

// The bit patterns of one slot's x, y and z.
using SlotBits = std::array<std::uint32_t, 3>;

template <typename Vector>
SlotBits slotBitsOf(const Vector& v)
{
    return {bitsOf(v.x), bitsOf(v.y), bitsOf(v.z)};
}

#endif
