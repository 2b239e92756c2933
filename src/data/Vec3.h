#pragma once

#include <array>
#include <cmath>

// Three floats: positions, velocities, vectors and colours.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Vec3&) const = default;
};

// Camera and command-line points, kept in double precision.
using Vec3d = std::array<double, 3>;

// A double-precision point in the single precision that drawing uses.
inline Vec3 toFloats(const Vec3d& v)
{
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

inline double length(const Vec3& v)
{
    // Widened so that large coordinates do not overflow the sum of squares.
    double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

inline void normalise(Vec3& v)
{
    float len = static_cast<float>(length(v));
    v.x /= len;
    v.y /= len;
    v.z /= len;
}

inline float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 scale(const Vec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
