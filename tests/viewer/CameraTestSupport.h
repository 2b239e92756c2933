#pragma once

#include "viewer/OrbitCamera.h"

#include <array>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using std::numbers::pi;

// The camera with the view's working values.
inline OrbitCamera viewCamera()
{
    OrbitCamera c;
    c.SetViewDefaults();
    return c;
}

inline std::array<double, 4> times(const GLMatrix& m, const std::array<double, 4>& v)
{
    std::array<double, 4> out{};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            out[row] += m[k * 4 + row] * v[k];
    return out;
}

// Where a world point lies relative to the eye (the eye looks down -z).
inline Vec3d eyeSpace(const CameraMatrices& m, const Vec3d& p)
{
    std::array<double, 4> v = times(m.modelView, {p[0], p[1], p[2], 1});
    return {v[0], v[1], v[2]};
}

// Normalised device coordinates of a world point: -1..1 across the picture.
inline Vec3d deviceSpace(const CameraMatrices& m, const Vec3d& p)
{
    std::array<double, 4> v = times(m.projection, times(m.modelView, {p[0], p[1], p[2], 1}));
    return {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
}

inline void expectNear(const Vec3d& actual, const Vec3d& expected, double tolerance)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "component " << k;
}

inline void expectFinite(const GLMatrix& m)
{
    for (double v : m)
        EXPECT_TRUE(std::isfinite(v));
}
