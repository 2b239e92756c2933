#pragma once

#include "data/Vec3.h"

#include <array>

// A 4x4 matrix in the column-major order that glLoadMatrixd takes.
using GLMatrix = std::array<double, 16>;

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

// gluPickMatrix for a viewport at the origin of viewportWidth x
// viewportHeight pixels: the box of width x height pixels centred on (x, y)
// (y up) fills the whole clip volume. The identity for an empty box.
GLMatrix pickMatrix(double x, double y, double width, double height, int viewportWidth, int viewportHeight);

// gluLookAt, including its translation by -eye.
GLMatrix lookAt(const Vec3d& eye, const Vec3d& center, const Vec3d& up);

// What the camera puts into GL for one picture.
struct CameraMatrices {
    GLMatrix projection;
    // The stereo frusta replace the projection; the others multiply onto it,
    // so that a pick matrix loaded first still applies.
    bool replacesProjection = false;
    // Loaded into the model-view matrix, which stays the current mode.
    GLMatrix modelView;
};

// One picture's camera as the renderer takes it.
struct CameraView {
    CameraMatrices matrices;
    Vec3d eye{};
    Vec3d target{};
    // The axes are scaled with it.
    double distance = 1.0;
    // The world axis shown upwards.
    Vec3d up{0, 1, 0};
};
