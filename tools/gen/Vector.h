/*
 * Arithmetic on triples of doubles, passed and returned as plain values. The compound operators
 * are built on the binary ones and length() on dot(), so each formula stands in one place.
 */
#pragma once

#include <cmath>

// Three doubles: positions, velocities and angular velocities of the generator.
struct Vec3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vec3d operator+(const Vec3d& a, const Vec3d& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vec3d operator-(const Vec3d& a, const Vec3d& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3d operator*(const Vec3d& v, double s)
{
    return {v.x * s, v.y * s, v.z * s};
}

inline Vec3d& operator+=(Vec3d& a, const Vec3d& b)
{
    a = a + b;
    return a;
}

inline Vec3d& operator-=(Vec3d& a, const Vec3d& b)
{
    a = a - b;
    return a;
}

inline double dot(const Vec3d& a, const Vec3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1), and swapping the operands flips the
// sign.
inline Vec3d cross(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double length(const Vec3d& v)
{
    return std::sqrt(dot(v, v));
}
