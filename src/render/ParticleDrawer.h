#pragma once

#include "render/FrameBatches.h"
#include "render/SpriteBatch.h"
#include "render/SurfaceMapMesh.h"
#include "render/VertexStore.h"
#include "render/gl/GLCapabilities.h"
#include "render/gl/GLObjects.h"

#include <optional>
#include <string>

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
    // Where paths of a run streamed from disk find their older positions.
    void usePathFrames(const PathFrames* paths) { batches_.gatheredPaths = paths; }

private:
    void setUpMaterial(const ParticleSystem& system) const;
    void drawOpaque(const ParticleSystem& system);
    void drawMapped(const ParticleSystem& system);
    void drawTranslucent(const ParticleSystem& system, const Vec3& eye, const Vec3& viewDirection);
    void drawLines(const ParticleSystem& system, int frame, bool rebuilt);
    void updateCone(const ParticleSystem& system);
    void uploadSprites(const ParticleSystem& system);
    void loadSpherePrograms();
    void drawSprites(const SpriteBatch& batch, const ParticleSystem& system) const;

    FrameBatches batches_;
    // The sphere of the surface-mapped particles, at the maps' resolution.
    SurfaceMapMesh mapMesh_;
    SpriteBatch opaqueSprites_;
    SpriteBatch transparentSprites_;
    // Read when the first sprites are uploaded.
    std::optional<GLCapabilities> capabilities_;
    // The pair last built into the sprite batches ("vertex fragment"), tried
    // once whether it built or not.
    std::string shaderPair_;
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
