#include "HopperScene.h"

#include "PortableMath.h"
#include "SplitMix.h"

#include <cmath>

namespace {

// Where the hopper stands and how big it is (metres).
constexpr Vec3d kOutlet{0.12, 0.31, 0.045};
constexpr double kOutletRadius = 0.0008;
constexpr double kHeight = 0.006;
// The cone widens by this much radius per metre of height (30 degrees).
constexpr double kSlope = 0.57735;
constexpr double kOutletSpeed = 0.12;
constexpr double kGravity = 9.81;
constexpr double kStep = 1e-4;

double radiusAt(double height)
{
    return kOutletRadius + kSlope * (height > 0 ? height : 0);
}

// Through the cone the flow keeps its rate, so the speed goes with the
// inverse of the cross section; below the outlet the grains fall freely.
double sinkRate(double height)
{
    if (height >= 0) {
        const double ratio = kOutletRadius / radiusAt(height);
        return kOutletSpeed * ratio * ratio;
    }
    return std::sqrt(kOutletSpeed * kOutletSpeed - 2 * kGravity * height);
}

}  // namespace

HopperScene::HopperScene(int count, std::uint64_t seed) : places(count), state(count)
{
    SplitMix random(seed);
    for (Place& p : places) {
        p.height = random.uniform(0.0, kHeight);
        // Evenly over the disc: the square root of a uniform share.
        p.across = std::sqrt(random.uniform(0.0, 1.0));
        p.angle = random.uniform(0.0, 2.0 * kPi);
    }
    for (int i = 0; i < count; ++i)
        place(i);
}

void HopperScene::place(int i)
{
    const Place& p = places[static_cast<size_t>(i)];
    double s, c;
    portableSinCos(p.angle, s, c);
    const double r = p.across * radiusAt(p.height);
    const double down = sinkRate(p.height);
    // Inside the cone a grain moves in as the cone narrows.
    const double inward = p.height > 0 ? p.across * kSlope * down : 0;
    Particle& out = state[static_cast<size_t>(i)];
    out.position = {kOutlet.x + r * c, kOutlet.y + r * s, kOutlet.z + p.height};
    out.velocity = {-inward * c, -inward * s, -down};
    out.orientation = Quat{1, 0, 0, 0};
    out.bodySpin = {0, 0, 0};
}

void HopperScene::advanceTo(double time)
{
    for (; now + kStep <= time; now += kStep)
        for (Place& p : places) {
            p.height -= sinkRate(p.height) * kStep;
            if (p.height < -kHeight)
                p.height += 2 * kHeight;
        }
    for (int i = 0; i < static_cast<int>(places.size()); ++i)
        place(i);
}

std::vector<Triangle> HopperScene::walls(double) const
{
    constexpr int kSides = 48;
    std::vector<Triangle> cone;
    const double top = radiusAt(kHeight);
    for (int k = 0; k < kSides; ++k) {
        double s0, c0, s1, c1;
        portableSinCos(2.0 * kPi * k / kSides, s0, c0);
        portableSinCos(2.0 * kPi * (k + 1) / kSides, s1, c1);
        const Vec3d a = kOutlet + Vec3d{kOutletRadius * c0, kOutletRadius * s0, 0};
        const Vec3d b = kOutlet + Vec3d{kOutletRadius * c1, kOutletRadius * s1, 0};
        const Vec3d a2 = kOutlet + Vec3d{top * c0, top * s0, kHeight};
        const Vec3d b2 = kOutlet + Vec3d{top * c1, top * s1, kHeight};
        cone.push_back({a, b, b2});
        cone.push_back({a, b2, a2});
    }
    return cone;
}

std::string HopperScene::description() const
{
    return "scene hopper: grains draining from a 6 mm cone, z up, outlet at (0.12, 0.31, 0.045) m";
}
