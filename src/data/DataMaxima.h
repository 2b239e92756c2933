#pragma once

#include "data/Vec3.h"

#include <atomic>

// Largest magnitudes seen in the data. Written by the loading worker, read by
// the interface thread, hence atomic (relaxed: they are plain statistics).
extern std::atomic<float> dataMaxPosition;
extern std::atomic<float> dataMaxVelocity;
extern std::atomic<float> dataMaxRotVelocity;
extern std::atomic<float> dataMaxFieldVector;

// Sets the position, velocity and rotational velocity maxima to 0.
void resetDataMaxima();

// Raises the three particle maxima to the magnitudes of these values.
void raiseDataMaxima(const Vec3& position, const Vec3& velocity, const Vec3& angularVelocity);

// The maxima of a batch of values (a frame parsed away from the globals),
// raised into the globals at once: the result is the same as raising them
// one by one.
struct DataMaximaTally {
    float position = 0.0f;
    float velocity = 0.0f;
    float rotVelocity = 0.0f;

    void raise(const Vec3& position, const Vec3& velocity, const Vec3& angularVelocity);
};

void raiseDataMaxima(const DataMaximaTally& tally);
