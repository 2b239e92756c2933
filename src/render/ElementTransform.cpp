/*
 * Turns an element's position, quaternion and three angles into one float matrix, and applies such
 * a matrix to geometry on its way to another sink. Rotations are multiplied on in double precision
 * from the right, so the last factor, the z turn, acts on a vertex first.
 */
#include "render/ElementTransform.h"

#include "data/AxisRotation.h"

#include <algorithm>
#include <cmath>

namespace {

using Matrix3 = double[3][3];

void identity(Matrix3& r)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = i == j ? 1.0 : 0.0;
}

void quaternionRotation(const float q[4], Matrix3& r)
{
    double n = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
    // Rounding can push q[0] / n just past 1, where acos gives NaN, hence the clamp. For (1, 0, 0,
    // 1), n is 1.414 and the angle 2 * acos(0.707), a quarter turn in radians, about z.
    double angle = 2.0 * std::acos(std::clamp(q[0] / n, -1.0, 1.0));
    double x = q[1] / n, y = q[2] / n, z = q[3] / n;
    double len = std::sqrt(x * x + y * y + z * z);
    // No rotation (or a full turn) has no axis of its own.
    if (angle == 0.0 || len == 0.0) {
        x = 0, y = 1, z = 0;
    } else {
        x /= len, y /= len, z /= len;
    }
    axisRotation(angle, x, y, z, r);
}

// r := r * b
void multiply(Matrix3& r, const Matrix3& b)
{
    // The product overwrites r while its old values are still needed; b must not be r itself.
    Matrix3 a;
    std::copy(&r[0][0], &r[0][0] + 9, &a[0][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

}  // namespace

Matrix4 elementTransform(const ShapeElement& element)
{
    Matrix3 r;
    identity(r);
    const float* q = element.orientation;
    // An all-zero quaternion leaves the identity; normalising it would divide by zero.
    if (q[0] != 0 || q[1] != 0 || q[2] != 0 || q[3] != 0)
        quaternionRotation(q, r);
    static const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
        if (element.angles[k] == 0)
            continue;
        Matrix3 turn;
        axisRotation(element.angles[k], axes[k][0], axes[k][1], axes[k][2], turn);
        multiply(r, turn);
    }
    Matrix4 m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = static_cast<float>(r[i][j]);
        m.m[i][3] = element.position[i];
    }
    m.m[3][3] = 1.0f;
    return m;
}

void TransformSink::normal(float x, float y, float z)
{
    // The translation column is left out because a normal is a direction. The matrix serves
    // without an inverse transpose as long as its 3x3 part is a rotation.
    double n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = double(m_.m[i][0]) * x + double(m_.m[i][1]) * y + double(m_.m[i][2]) * z;
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero normal stays zero rather than turning into NaNs.
    if (len > 0)
        n[0] /= len, n[1] /= len, n[2] /= len;
    target_.normal(float(n[0]), float(n[1]), float(n[2]));
}

void TransformSink::vertex(float x, float y, float z)
{
    float v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = m_.m[i][0] * x + m_.m[i][1] * y + m_.m[i][2] * z + m_.m[i][3];
    target_.vertex(v[0], v[1], v[2]);
}
