#pragma once

#include "data/Vec3.h"

#include <array>

// A 4x4 matrix in the column-major order that glLoadMatrixd takes.
using GLMatrix = std::array<double, 16>;

using Vec3d = std::array<double, 3>;

// A double-precision point in the single precision that drawing uses.
inline Vec3 toFloats(const Vec3d& v)
{
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

GLMatrix identityMatrix();

// a * b: b acts first, as glMultMatrix puts b after a.
GLMatrix multiply(const GLMatrix& a, const GLMatrix& b);

GLMatrix translation(double x, double y, double z);

// A turn of sign * 90 degrees about axis 0, 1 or 2, exact rather than through
// the sine of an angle.
GLMatrix quarterTurn(int axis, int sign);

// The matrices of gluPerspective, glOrtho and glFrustum. Where GL would reject
// the arguments and leave the current matrix alone, they give the identity.
GLMatrix perspective(double fovyDegrees, double aspect, double zNear, double zFar);
GLMatrix ortho(double left, double right, double bottom, double top, double zNear, double zFar);
GLMatrix frustum(double left, double right, double bottom, double top, double zNear, double zFar);

// gluLookAt, including its translation by -eye.
GLMatrix lookAt(const Vec3d& eye, const Vec3d& center, const Vec3d& up);
