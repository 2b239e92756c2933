/*
 * Turns rotations given as quaternions or Euler angles into the degrees-and-axis form kept in
 * frames, and reads and writes one particle's column of the frame store. Appending runs from Euler
 * angles to quaternion to angle and axis, then into the store, and only then raises the data
 * maxima and the frame count. That count bounds what vector() and setVector() will touch, so it
 * must never run ahead of the stored rows.
 */
#include "data/ParticleRecord.h"

#include "data/DataMaxima.h"

#include <cmath>
#include <numbers>

int markerCrossLists = 0;

ParticleRecord::ParticleRecord(FrameStore* store, float particleRadius, int particleIndex)
    : radius(particleRadius), frameStore(store), shapeLists(markerCrossLists), index(particleIndex)
{
}

// Expects a unit quaternion, since the angle comes from w alone: w = 0.5 gives acos 60 degrees,
// doubled to 120. The axis is scaled separately by its own length.
Orientation orientationFromQuaternion(const float q[4])
{
    Orientation o;
    double w = q[0];
    // Clamped: a quaternion normalised in float can have |w| a hair above 1.
    w = w > 1.0 ? 1.0 : (w < -1.0 ? -1.0 : w);
    o.angle = static_cast<float>(2.0 * std::acos(w) * 180.0 / std::numbers::pi);
    if (o.angle != 0.0f) {
        double x = q[1], y = q[2], z = q[3];
        double s = std::sqrt(x * x + y * y + z * z);
        if (s > 0.0) {
            const double inverse = 1.0 / s;
            o.x = static_cast<float>(x * inverse);
            o.y = static_cast<float>(y * inverse);
            o.z = static_cast<float>(z * inverse);
            return o;
        }
    }
    // Reached with no rotation, or with w = -1 and a zero vector part, where the angle is 360. The
    // y axis stands in, so the axis is still of unit length.
    o.x = 0.0f;
    o.y = 1.0f;
    o.z = 0.0f;
    return o;
}

void unitQuaternion(const float w[4], float unit[4])
{
    double norm = std::sqrt(double(w[0]) * w[0] + double(w[1]) * w[1] + double(w[2]) * w[2] + double(w[3]) * w[3]);
    // Written as a negation so that a NaN norm also ends up as no rotation.
    if (!(norm > 0)) {
        unit[0] = 1.0f, unit[1] = unit[2] = unit[3] = 0.0f;
        return;
    }
    const double inverse = 1.0 / norm;
    for (int c = 0; c < 4; ++c)
        unit[c] = static_cast<float>(w[c] * inverse);
}

void quaternionFromEuler(const Vec3& angles, float q[4])
{
    double ca = std::cos(angles.x / 2.0), sa = std::sin(angles.x / 2.0);
    double cb = std::cos(angles.y / 2.0), sb = std::sin(angles.y / 2.0);
    double cc = std::cos(angles.z / 2.0), sc = std::sin(angles.z / 2.0);
    // The product qx * qy * qz of the three half-angle quaternions; changing a sign changes the
    // rotation order.
    q[0] = static_cast<float>(ca * cb * cc - sa * sb * sc);
    q[1] = static_cast<float>(sa * cb * cc + ca * sb * sc);
    q[2] = static_cast<float>(ca * sb * cc - sa * cb * sc);
    q[3] = static_cast<float>(sa * sb * cc + ca * cb * sc);
}

int ParticleRecord::appendFrame(const Vec3& position, const float quaternion[4], const Vec3& velocity,
                                const Vec3& angularVelocity)
{
    Orientation o = orientationFromQuaternion(quaternion);
    float stored[4] = {o.angle, o.x, o.y, o.z};
    int frame = frameCount.load(std::memory_order_relaxed);
    if (!frameStore || !frameStore->setParticleState(frame, index, position, stored, velocity, angularVelocity))
        return -1;
    raiseDataMaxima(position, velocity, angularVelocity);
    // The release store pairs with the acquire in frames(): a reader that sees the new count also
    // sees the row written above. A failed write returns earlier and leaves the count alone.
    frameCount.store(frame + 1, std::memory_order_release);
    return frame;
}

int ParticleRecord::appendFrameEuler(const Vec3& position, const Vec3& angles, const Vec3& velocity,
                                     const Vec3& angularVelocity)
{
    float q[4];
    quaternionFromEuler(angles, q);
    return appendFrame(position, q, velocity, angularVelocity);
}

Vec3 ParticleRecord::position(int frame) const
{
    // Unlike vector(), this does not check the frame, so the caller must pass a stored one.
    return frameStore->arrays(frame).positions[index];
}

Orientation ParticleRecord::orientation(int frame) const
{
    // Four floats per particle, so index 3 starts at float 12.
    const float* o = frameStore->arrays(frame).orientations + 4 * index;
    return {o[0], o[1], o[2], o[3]};
}

Vec3 ParticleRecord::vector(int frame, int kind) const
{
    if (frame < 0 || frame >= frames())
        return {};
    FrameArrays a = frameStore->arrays(frame);
    switch (kind) {
    case kVelocity: return a.velocities[index];
    case kAngularVelocity: return a.angularVelocities[index];
    case kNormal: return a.normals[index];
    case kPosition: return a.positions[index];
    default: return {};
    }
}

void ParticleRecord::setVector(int frame, int kind, const Vec3& value)
{
    if (frame < 0 || frame >= frames())
        return;
    FrameArrays a = frameStore->arrays(frame);
    switch (kind) {
    case kVelocity: a.velocities[index] = value; break;
    case kAngularVelocity: a.angularVelocities[index] = value; break;
    case kNormal: a.normals[index] = value; break;
    // Positions, like unknown kinds, are left unchanged.
    default: break;
    }
}

void ParticleRecord::setPatternColor(float r, float g, float b)
{
    currentColor = {r, g, b};
    hasPatternColor = true;
}

// Leaves frameStore and index as the target's constructor set them. Surface grids are shared, not
// duplicated.
void copyRecordState(const ParticleRecord& from, ParticleRecord& to)
{
    to.allowTransparency = from.allowTransparency;
    to.currentColor = from.currentColor;
    to.hasPatternColor = from.hasPatternColor;
    to.colorKeys = from.colorKeys;
    to.frameCount.store(from.frames(), std::memory_order_release);
    to.markState = from.markState;
    to.radius = from.radius;
    to.sphereLike = from.sphereLike;
    to.surfaceMaps = from.surfaceMaps;
    to.shapeLists = from.shapeLists;
    to.id = from.id;
    to.type = from.type;
}
