#pragma once

#include <cmath>

// The rotation by `angle` radians about the unit axis (x, y, z), as glRotate
// makes it; row-major, so a vector v turns into r * v.
inline void axisRotation(double angle, double x, double y, double z, double (&r)[3][3])
{
    double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    r[0][0] = x * x * k + c;
    r[0][1] = x * y * k - z * s;
    r[0][2] = x * z * k + y * s;
    r[1][0] = y * x * k + z * s;
    r[1][1] = y * y * k + c;
    r[1][2] = y * z * k - x * s;
    r[2][0] = x * z * k - y * s;
    r[2][1] = y * z * k + x * s;
    r[2][2] = z * z * k + c;
}
