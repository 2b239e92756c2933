#pragma once

#include "Vector.h"

#include <cmath>

// Orientation as a unit quaternion; w is the scalar part.
struct Quat {
    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Quat operator*(const Quat& a, const Quat& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

inline Quat normalised(const Quat& q)
{
    double s = 1.0 / std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return {q.w * s, q.x * s, q.y * s, q.z * s};
}

// R^T v for the rotation R of a unit quaternion: a world vector in the body frame.
inline Vec3d toBody(const Quat& q, const Vec3d& v)
{
    Vec3d u{-q.x, -q.y, -q.z};
    Vec3d t = cross(u, v) * 2.0;
    return v + t * q.w + cross(u, t);
}

// Turns q by the world angular velocity spin over time h (first order), then
// renormalises so that the error does not build up.
inline Quat advanced(const Quat& q, const Vec3d& spin, double h)
{
    Quat rate = Quat{0.0, spin.x, spin.y, spin.z} * q;
    double k = 0.5 * h;
    return normalised({q.w + rate.w * k, q.x + rate.x * k, q.y + rate.y * k, q.z + rate.z * k});
}
