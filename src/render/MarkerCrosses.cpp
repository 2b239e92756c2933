/*
 * Gathers marker crosses into arrays of points and lines, doing on the CPU the turn and shift that
 * a GL matrix would otherwise do for each cross. Each add appends one point and six line vertices,
 * so the two arrays stay in step until clear empties both. The sizing function is separate, and
 * its result is handed to add as the half-length.
 */
#include "render/MarkerCrosses.h"

#include "data/AxisRotation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The rotation glRotatef(angle, x, y, z) applies, as three columns; an
// axis of no length turns nothing, as in GL.
struct Rotation {
    Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

    explicit Rotation(const float r[4])
    {
        double len = std::sqrt(double(r[1]) * r[1] + double(r[2]) * r[2] + double(r[3]) * r[3]);
        // Leaves the columns at the identity and keeps the divisions below from dividing by zero.
        if (len == 0)
            return;
        double m[3][3];
        axisRotation(r[0] * std::numbers::pi / 180, r[1] / len, r[2] / len, r[3] / len, m);
        auto column = [&m](int j) {
            return Vec3{static_cast<float>(m[0][j]), static_cast<float>(m[1][j]), static_cast<float>(m[2][j])};
        };
        x = column(0);
        y = column(1);
        z = column(2);
    }
};

Vec3 scaled(const Vec3& v, float k)
{
    return {v.x * k, v.y * k, v.z * k};
}

Vec3 plus(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

std::uint8_t byte(float c)
{
    // Adding a half rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128.
    return static_cast<std::uint8_t>(c <= 0 ? 0 : c >= 1 ? 255 : c * 255 + 0.5f);
}

}  // namespace

float markerCrossHalfLength(double spacing)
{
    // Written as a negation so that NaN, which fails every comparison, takes the default too.
    if (!(spacing > 0) || !std::isfinite(spacing))
        return kMarkerCrossHalfLength;
    // Limited before narrowing, because a double beyond float's range has no valid conversion.
    auto half = static_cast<float>(std::min(spacing / 2, double(std::numeric_limits<float>::max())));
    // A tiny positive spacing can become zero as a float.
    return half > 0 ? half : kMarkerCrossHalfLength;
}

void MarkerCrosses::clear()
{
    points_.clear();
    lines_.clear();
}

void MarkerCrosses::add(const Vec3& position, const float rotation[4], const Vec3& color, float halfLength)
{
    Rotation r(rotation);
    points_.push_back({position, r.y, {byte(color.x), byte(color.y), byte(color.z), 255}});
    struct Arm {
        const Vec3& axis;
        std::uint8_t rgba[4];
    };
    const Arm arms[3] = {{r.x, {0, 0, 255, 255}}, {r.y, {255, 0, 0, 255}}, {r.z, {0, 255, 0, 255}}};
    for (const Arm& arm : arms) {
        Vec3 offset = scaled(arm.axis, halfLength);
        lines_.push_back({plus(position, scaled(offset, -1)), arm.axis, {arm.rgba[0], arm.rgba[1], arm.rgba[2], 255}});
        lines_.push_back({plus(position, offset), arm.axis, {arm.rgba[0], arm.rgba[1], arm.rgba[2], 255}});
    }
}
