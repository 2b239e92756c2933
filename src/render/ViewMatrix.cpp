/*
 * Computes viewing and projection matrices in double precision, in the layout GL loads. Elements
 * are stored column by column and vectors count as columns, so the right-hand factor of a product
 * acts first. The projection builders and pickMatrix test for degenerate arguments before they
 * divide and fall back to the identity.
 */
#include "render/ViewMatrix.h"

#include <cmath>
#include <numbers>

namespace {

// Row 0, column 3 is m[12], the x translation.
double& at(GLMatrix& m, int row, int column)
{
    return m[column * 4 + row];
}

Vec3d crossProduct(const Vec3d& a, const Vec3d& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Needs a non-zero v, as its length is the divisor.
Vec3d normalised(const Vec3d& v)
{
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / len, v[1] / len, v[2] / len};
}

}  // namespace

GLMatrix identityMatrix()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

GLMatrix multiply(const GLMatrix& a, const GLMatrix& b)
{
    // Starts at zero because the loops add into it.
    GLMatrix m{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return m;
}

GLMatrix translation(double x, double y, double z)
{
    GLMatrix m = identityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

GLMatrix quarterTurn(int axis, int sign)
{
    // A quarter turn about e_a takes e_b to e_a x e_b.
    GLMatrix m = identityMatrix();
    // For axis 2 and sign 1, x goes to y and y to -x: column 0 becomes (0, 1, 0) and column 1 (-1,
    // 0, 0), while column 2 stays as in the identity.
    Vec3d a{};
    a[axis] = sign;
    for (int b = 0; b < 3; ++b) {
        if (b == axis)
            continue;
        Vec3d e{};
        e[b] = 1;
        Vec3d image = crossProduct(a, e);
        for (int row = 0; row < 3; ++row)
            at(m, row, b) = image[row];
    }
    return m;
}

GLMatrix perspective(double fovyDegrees, double aspect, double zNear, double zFar)
{
    double half = fovyDegrees / 2 * std::numbers::pi / 180;
    double depth = zFar - zNear;
    double sine = std::sin(half);
    if (depth == 0 || sine == 0 || aspect == 0)
        return identityMatrix();
    double cotangent = std::cos(half) / sine;
    GLMatrix m{};
    at(m, 0, 0) = cotangent / aspect;
    at(m, 1, 1) = cotangent;
    // With zNear 1 and zFar 3 the two depth terms are -2 and -3. A point at z = -1 gets -1 / 1 =
    // -1 and one at z = -3 gets 3 / 3 = 1, the ends of the depth range.
    at(m, 2, 2) = -(zFar + zNear) / depth;
    at(m, 3, 2) = -1;
    at(m, 2, 3) = -2 * zNear * zFar / depth;
    return m;
}

GLMatrix ortho(double left, double right, double bottom, double top, double zNear, double zFar)
{
    if (left == right || bottom == top || zNear == zFar)
        return identityMatrix();
    GLMatrix m = identityMatrix();
    at(m, 0, 0) = 2 / (right - left);
    at(m, 1, 1) = 2 / (top - bottom);
    at(m, 2, 2) = -2 / (zFar - zNear);
    // The offsets bring the middle of the box to 0: left 0 and right 800 give a scale of 0.0025
    // and an offset of -1, so 0 maps to -1 and 800 to 1.
    at(m, 0, 3) = -(right + left) / (right - left);
    at(m, 1, 3) = -(top + bottom) / (top - bottom);
    at(m, 2, 3) = -(zFar + zNear) / (zFar - zNear);
    return m;
}

GLMatrix pickMatrix(double x, double y, double width, double height, int viewportWidth, int viewportHeight)
{
    if (width <= 0 || height <= 0)
        return identityMatrix();
    GLMatrix m = identityMatrix();
    // In a viewport 800 wide, a box 8 wide at x = 600 gives a scale of 100 and an offset of -50;
    // its centre, at 0.5 in clip space, lands on 0.
    at(m, 0, 0) = viewportWidth / width;
    at(m, 1, 1) = viewportHeight / height;
    at(m, 0, 3) = (viewportWidth - 2 * x) / width;
    at(m, 1, 3) = (viewportHeight - 2 * y) / height;
    return m;
}

GLMatrix frustum(double left, double right, double bottom, double top, double zNear, double zFar)
{
    if (zNear <= 0 || zFar <= 0 || left == right || bottom == top || zNear == zFar)
        return identityMatrix();
    GLMatrix m{};
    at(m, 0, 0) = 2 * zNear / (right - left);
    at(m, 1, 1) = 2 * zNear / (top - bottom);
    // Both terms are zero for a window symmetric about the view axis.
    at(m, 0, 2) = (right + left) / (right - left);
    at(m, 1, 2) = (top + bottom) / (top - bottom);
    at(m, 2, 2) = -(zFar + zNear) / (zFar - zNear);
    at(m, 3, 2) = -1;
    at(m, 2, 3) = -2 * zFar * zNear / (zFar - zNear);
    return m;
}

GLMatrix lookAt(const Vec3d& eye, const Vec3d& center, const Vec3d& up)
{
    Vec3d forward = normalised({center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]});
    // Needs eye and center apart and up not parallel to the line between them.
    Vec3d side = normalised(crossProduct(forward, up));
    // Already of unit length, since side and forward are perpendicular unit vectors.
    Vec3d upward = crossProduct(side, forward);
    GLMatrix m = identityMatrix();
    for (int k = 0; k < 3; ++k) {
        at(m, 0, k) = side[k];
        at(m, 1, k) = upward[k];
        at(m, 2, k) = -forward[k];
    }
    // The translation acts first, so the axes turn about the eye.
    return multiply(m, translation(-eye[0], -eye[1], -eye[2]));
}
