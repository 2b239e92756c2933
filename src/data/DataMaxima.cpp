#include "data/DataMaxima.h"

std::atomic<float> dataMaxPosition{0.0f};
std::atomic<float> dataMaxVelocity{0.0f};
std::atomic<float> dataMaxRotVelocity{0.0f};
std::atomic<float> dataMaxFieldVector{0.0f};

void resetDataMaxima()
{
    dataMaxPosition.store(0.0f, std::memory_order_relaxed);
    dataMaxVelocity.store(0.0f, std::memory_order_relaxed);
    dataMaxRotVelocity.store(0.0f, std::memory_order_relaxed);
}

namespace {
// The length of v when it is above the maximum m (compared as squares first:
// the square root is only needed for a new maximum); else m.
float above(float m, const Vec3& v)
{
    double x = v.x, y = v.y, z = v.z;
    double sq = x * x + y * y + z * z;
    double md = m;
    if (sq > md * md) {
        float len = static_cast<float>(std::sqrt(sq));
        if (len > md)
            return len;
    }
    return m;
}

void raiseTo(std::atomic<float>& maximum, float value)
{
    if (value > maximum.load(std::memory_order_relaxed))
        maximum.store(value, std::memory_order_relaxed);
}

void raise(std::atomic<float>& maximum, const Vec3& v)
{
    // Compare squares first: the square root is only needed for a new maximum.
    double x = v.x, y = v.y, z = v.z;
    double sq = x * x + y * y + z * z;
    double m = maximum.load(std::memory_order_relaxed);
    if (sq > m * m) {
        float len = static_cast<float>(std::sqrt(sq));
        if (len > m)
            maximum.store(len, std::memory_order_relaxed);
    }
}
}  // namespace

void raiseDataMaxima(const Vec3& position, const Vec3& velocity, const Vec3& angularVelocity)
{
    raise(dataMaxVelocity, velocity);
    raise(dataMaxRotVelocity, angularVelocity);
    raise(dataMaxPosition, position);
}

void DataMaximaTally::raise(const Vec3& p, const Vec3& v, const Vec3& w)
{
    velocity = above(velocity, v);
    rotVelocity = above(rotVelocity, w);
    position = above(position, p);
}

void raiseDataMaxima(const DataMaximaTally& tally)
{
    raiseTo(dataMaxVelocity, tally.velocity);
    raiseTo(dataMaxRotVelocity, tally.rotVelocity);
    raiseTo(dataMaxPosition, tally.position);
}
