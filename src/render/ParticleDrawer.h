#pragma once

#include "render/FrameBatches.h"
#include "render/VertexStore.h"
#include "render/gl/GLObjects.h"

class ParticleSystem;

// The drawing side of the particle system: one frame's particles, static
// object, spray cone, vectors and paths, with the per-particle work cached
// between pictures (see frameCacheValid).
class ParticleDrawer {
public:
    ParticleDrawer() = default;
    ParticleDrawer(const ParticleDrawer&) = delete;
    ParticleDrawer& operator=(const ParticleDrawer&) = delete;

    // Holds the data lock for the whole picture. eye and viewDirection order
    // translucent particles back to front.
    void drawParticles(ParticleSystem& system, int frame, const Vec3& eye, const Vec3& viewDirection);

    const FrameBatches& batches() const { return batches_; }

private:
    void setUpMaterial(const ParticleSystem& system) const;
    void drawOpaque(const ParticleSystem& system);
    void drawTranslucent(const ParticleSystem& system, const Vec3& eye, const Vec3& viewDirection);
    void drawLines(const ParticleSystem& system, int frame, bool rebuilt);
    void updateCone(const ParticleSystem& system);

    FrameBatches batches_;
    VertexStore vectorStore_;
    VertexStore pathStore_;
    LineVertices field_;
    VertexStore fieldStore_;
    int fieldFrame_ = -1;
    int lastFrame_ = -2;
    int lastParticleCount_ = -2;
    ListRange coneList_;
    float coneKey_[8] = {};
};
