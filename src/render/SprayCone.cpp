/*
 * Builds the triangle fan of a cone from an apex towards a target: it lays a circle around the
 * target, square to the axis, then carries each circle point along its line from the apex to the
 * drum wall. Rim normals point outward from the target; the apex normal runs along the axis.
 */
#include "render/SprayCone.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kSlices[5] = {16, 24, 32, 48, 64};

Vec3 unit(Vec3 v)
{
    double l = length(v);
    return l > 0 ? scale(v, static_cast<float>(1.0 / l)) : v;
}

// Where the line from a through p leaves the drum (the far root), or p
// itself when the line never meets the wall.
Vec3 onDrum(const Vec3& a, const Vec3& p, float radius)
{
    // Solves for t in a + t(p - a), with t = 1 at p. From a = (0,0,0) through p = (1,0,5) with
    // radius 2, qa = 1, qb = 0, qc = -4 and disc = 16, so t = 2 and the result is (2,0,10).
    double dx = p.x - a.x, dy = p.y - a.y, dz = p.z - a.z;
    double qa = dx * dx + dy * dy, qb = 2 * (a.x * dx + a.y * dy), qc = a.x * a.x + a.y * a.y - double(radius) * radius;
    double disc = qb * qb - 4 * qa * qc;
    if (qa == 0 || disc < 0)
        return p;
    double t = (-qb + std::sqrt(disc)) / (2 * qa);
    return {static_cast<float>(a.x + t * dx), static_cast<float>(a.y + t * dy), static_cast<float>(a.z + t * dz)};
}

}  // namespace

std::vector<ConeVertex> sprayConeFan(const Vec3& apex, const Vec3& target, double angle, float drumRadius, int quality)
{
    const int slices = kSlices[quality < 0 ? 0 : quality > 4 ? 4 : quality];
    Vec3 axis{apex.x - target.x, apex.y - target.y, apex.z - target.z};
    double len = length(axis);
    Vec3 d = unit(axis);
    float rho = static_cast<float>(len * std::tan(angle / 2 * std::numbers::pi / 180));
    // An axis parallel to y makes the cross product below zero, so fixed x and z directions stand
    // in.
    Vec3 u{1, 0, 0}, w{0, 0, 1};
    if (d.x != 0 || d.z != 0) {
        u = unit(cross({0, 1, 0}, d));
        w = unit(cross(u, d));
    }
    std::vector<ConeVertex> fan;
    fan.push_back({apex, d});
    // Runs to slices inclusive: the last rim point repeats the first direction and closes the fan.
    for (int i = 0; i <= slices; ++i) {
        double theta = 2 * std::numbers::pi - i * 2 * std::numbers::pi / slices;
        Vec3 radial{static_cast<float>(std::cos(theta) * u.x + std::sin(theta) * w.x),
                    static_cast<float>(std::cos(theta) * u.y + std::sin(theta) * w.y),
                    static_cast<float>(std::cos(theta) * u.z + std::sin(theta) * w.z)};
        Vec3 rim{target.x + radial.x * rho, target.y + radial.y * rho, target.z + radial.z * rho};
        fan.push_back({onDrum(apex, rim, drumRadius), unit({rim.x - target.x, rim.y - target.y, rim.z - target.z})});
    }
    return fan;
}
