#include "DrumScene.h"

#include "NumberFormat.h"
#include "PortableMath.h"
#include "RandomRotation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadius = 0.005;
constexpr double kDensity = 2500.0;  // glass beads
constexpr double kMass = kDensity * 4.0 / 3.0 * kPi * kRadius * kRadius * kRadius;
constexpr double kInertia = 0.4 * kMass * kRadius * kRadius;
constexpr double kDrumRadius = 0.1;
// rad/s, anticlockwise seen from +z: fast enough for a steady cascading surface.
constexpr double kDrumSpeed = 2.5;
constexpr double kGravity = 9.81;
// N/m: soft enough for long steps, stiff enough to keep overlaps to a few
// percent of the radius.
constexpr double kStiffness = 5e3;
// Fraction of critical damping; a restitution of about 0.5.
constexpr double kDampingRatio = 0.2;
constexpr double kFriction = 0.5;
// Share of the drum the settled bed fills, and how densely it packs.
constexpr double kFill = 0.3;
constexpr double kPacking = 0.6;
constexpr double kSettleTime = 1.0;
constexpr double kStepsPerContact = 15.0;
// Starting lattice: a little wider than a diameter, so that nobody overlaps
// a neighbour or the wall.
constexpr double kSpacing = 2.05 * kRadius;

std::string shown(double value)
{
    char text[32];
    return {text, writeShortest(text, value)};
}

ContactLaw contactLaw(double effectiveMass)
{
    double damping = 2.0 * kDampingRatio * std::sqrt(kStiffness * effectiveMass);
    return {kStiffness, damping, damping, kFriction};
}

// Lattice points inside a drum of the given length, lowest first, at most count.
std::vector<Vec3d> latticeSites(double length, int count)
{
    double reach = kDrumRadius - 0.5 * kSpacing;
    int across = static_cast<int>(reach / kSpacing);
    int along = static_cast<int>((length - kSpacing) / kSpacing) + 1;
    std::vector<Vec3d> sites;
    for (int j = -across; j <= across; ++j)
        for (int k = 0; k < along; ++k)
            for (int i = -across; i <= across && static_cast<int>(sites.size()) < count; ++i) {
                Vec3d p{i * kSpacing, j * kSpacing, (k - 0.5 * (along - 1)) * kSpacing};
                if (p.x * p.x + p.y * p.y <= reach * reach)
                    sites.push_back(p);
            }
    return sites;
}

// Long enough for the bed to fill kFill of the drum, in whole millimetres, and
// for the starting lattice to hold everyone.
double drumLength(int count)
{
    double bed = count * (4.0 / 3.0 * kPi * kRadius * kRadius * kRadius) / (kFill * kPacking);
    double length = std::max(4.0 * kRadius, bed / (kPi * kDrumRadius * kDrumRadius));
    length = std::ceil(length * 1000.0) / 1000.0;
    while (static_cast<int>(latticeSites(length, count).size()) < count)
        length += 0.001;
    return length;
}

}  // namespace

DrumScene::DrumScene(int count, std::uint64_t seed)
    : length(drumLength(count)), pairLaw(contactLaw(0.5 * kMass)), wallLaw(contactLaw(kMass)),
      longestStep(kPi * std::sqrt(0.5 * kMass / kStiffness) / kStepsPerContact),
      grid({-kDrumRadius, -kDrumRadius, -0.5 * length}, {kDrumRadius, kDrumRadius, 0.5 * length}, 2.0 * kRadius),
      position(count), velocity(count), spin(count), force(count), torque(count), orientation(count), state(count)
{
    SplitMix random(seed);
    place(random);
    simulate(kSettleTime);
}

void DrumScene::place(SplitMix& random)
{
    std::vector<Vec3d> sites = latticeSites(length, static_cast<int>(position.size()));
    for (size_t i = 0; i < position.size(); ++i) {
        // A little disorder, so that the lattice collapses unevenly.
        double j = 0.01 * kRadius;
        position[i] = sites[i] + Vec3d{random.uniform(-j, j), random.uniform(-j, j), random.uniform(-j, j)};
        velocity[i] = {random.uniform(-0.05, 0.05), random.uniform(-0.05, 0.05), random.uniform(-0.05, 0.05)};
        orientation[i] = randomOrientation(random);
    }
}

void DrumScene::advanceTo(double time)
{
    simulate(time - now);
    now = time;
    for (size_t i = 0; i < state.size(); ++i)
        state[i] = {position[i], orientation[i], velocity[i], toBody(orientation[i], spin[i])};
}

std::vector<Triangle> DrumScene::walls(double time) const
{
    constexpr int kSides = 36;
    std::vector<Triangle> mantle;
    const double half = 0.5 * length;
    for (int k = 0; k < kSides; ++k) {
        double s0, c0, s1, c1;
        portableSinCos(kDrumSpeed * time + 2.0 * kPi * k / kSides, s0, c0);
        portableSinCos(kDrumSpeed * time + 2.0 * kPi * (k + 1) / kSides, s1, c1);
        const Vec3d a{kDrumRadius * c0, kDrumRadius * s0, -half}, b{kDrumRadius * c1, kDrumRadius * s1, -half};
        const Vec3d a2{a.x, a.y, half}, b2{b.x, b.y, half};
        mantle.push_back({a, b, b2});
        mantle.push_back({a, b2, a2});
    }
    return mantle;
}

std::string DrumScene::description() const
{
    return "scene drum: radius " + shown(kDrumRadius) + " m, length " + shown(length) + " m, axis z, turning at " +
        shown(kDrumSpeed) + " rad/s; spheres of radius " + shown(kRadius) + " m; gravity " + shown(kGravity) +
        " m/s^2 along -y";
}

// Equal steps no longer than longestStep, ending exactly at the frame time.
void DrumScene::simulate(double duration)
{
    if (duration <= 0.0)
        return;
    long long steps = static_cast<long long>(std::ceil(duration / longestStep));
    double h = duration / static_cast<double>(steps);
    for (long long s = 0; s < steps; ++s)
        step(h);
}

// Semi-implicit Euler: new velocities move the particles.
void DrumScene::step(double h)
{
    grid.build(position);
    std::fill(force.begin(), force.end(), Vec3d{0.0, -kGravity * kMass, 0.0});
    std::fill(torque.begin(), torque.end(), Vec3d{});
    grid.forEachPair([this](int i, int j) { addPairContact(i, j); });
    for (size_t i = 0; i < position.size(); ++i)
        addWallContacts(static_cast<int>(i));
    for (size_t i = 0; i < position.size(); ++i) {
        velocity[i] += force[i] * (h / kMass);
        spin[i] += torque[i] * (h / kInertia);
        position[i] += velocity[i] * h;
        orientation[i] = advanced(orientation[i], spin[i], h);
    }
}

void DrumScene::addPairContact(int i, int j)
{
    Vec3d d = position[j] - position[i];
    double distanceSquared = dot(d, d);
    constexpr double kReach = 2.0 * kRadius;
    if (distanceSquared >= kReach * kReach || distanceSquared == 0.0)
        return;
    double distance = std::sqrt(distanceSquared);
    Vec3d normal = d * (1.0 / distance);
    Vec3d arm = normal * kRadius;
    Vec3d relative = velocity[i] - velocity[j] + cross(spin[i] + spin[j], arm);
    Vec3d f = pairLaw.force(normal, kReach - distance, relative);
    force[i] += f;
    force[j] -= f;
    // Equal arms on opposite sides and opposite forces: the same torque on both.
    Vec3d t = cross(arm, f);
    torque[i] += t;
    torque[j] += t;
}

void DrumScene::addWallContacts(int i)
{
    const Vec3d& p = position[i];
    double fromAxis = std::sqrt(p.x * p.x + p.y * p.y);
    if (fromAxis > kDrumRadius - kRadius)
        touchWall(i, {p.x / fromAxis, p.y / fromAxis, 0.0}, fromAxis + kRadius - kDrumRadius);
    double halfLength = 0.5 * length;
    if (p.z > halfLength - kRadius)
        touchWall(i, {0.0, 0.0, 1.0}, p.z + kRadius - halfLength);
    if (p.z < kRadius - halfLength)
        touchWall(i, {0.0, 0.0, -1.0}, kRadius - halfLength - p.z);
}

// The mantle and both end plates turn with the drum.
void DrumScene::touchWall(int i, const Vec3d& normal, double overlap)
{
    Vec3d arm = normal * kRadius;
    Vec3d contact = position[i] + arm;
    Vec3d wallVelocity{-kDrumSpeed * contact.y, kDrumSpeed * contact.x, 0.0};
    Vec3d relative = velocity[i] + cross(spin[i], arm) - wallVelocity;
    Vec3d f = wallLaw.force(normal, overlap, relative);
    force[i] += f;
    torque[i] += cross(arm, f);
}
