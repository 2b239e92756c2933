#pragma once

#include "data/Vec3.h"
#include "render/LineVertices.h"
#include "render/MarkerCrosses.h"

#include <cstdint>
#include <vector>

class ParticleSystem;
class ParticleRecord;
class PathFrames;

// One particle drawn as an instance of its type's lists.
struct InstanceEntry {
    Vec3 position;
    float rotation[4];  // angle in degrees, axis
    Vec3 color;
    int listBase;
    int index;
    float sortKey;
    // Drawn at this size: a particle's radius when its lists are a unit sphere.
    float scale = 1.0f;
};

// One particle drawn as a point: a sphere sprite, or a plain point.
struct SpritePoint {
    Vec3 position;
    std::uint8_t color[4];
    float radius;
    Vec3 velocity;  // scaled as vectors are, for the velocity programs
};

// Where a particle's colour comes from, by colour scheme.
enum class ColorSource { White, ColorMap, Velocity, RotVelocity, Position };

ColorSource colorSourceOf(const ParticleSystem& system);

// What one frame draws, sorted out once per change rather than per picture:
// opaque and translucent instances and sprites, vector glyphs and path lines.
struct FrameBatches {
    std::vector<InstanceEntry> opaque;
    std::vector<InstanceEntry> transparent;
    // Every particle in points mode; with the sphere shader, the sphere-like ones.
    std::vector<SpritePoint> opaqueSprites;
    std::vector<SpritePoint> transparentSprites;
    // Opaque particles that are marker crosses, drawn from arrays.
    MarkerCrosses crosses;
    // Opaque particles with a surface map in this frame: spheres of their
    // radius. Their maps are looked up as they are drawn: a map job may
    // replace them meanwhile.
    std::vector<InstanceEntry> mapped;
    int mapResolution = 0;
    LineVertices vectors;
    LineVertices paths;
    int tracked = 0;
    // The path particles' positions gathered for a run streamed from disk;
    // without them a path reads its frames from the store.
    const PathFrames* gatheredPaths = nullptr;

    // Routes every drawn particle of the frame (after classifyParticles).
    void rebuild(const ParticleSystem& system, int frame, int quality);

private:
    void addMapped(InstanceEntry e, const ParticleRecord& r);
};

// The colour of an instance: the mark colour, else its pattern colour,
// else the colour source's colour; with no colour scheme chosen, a particle
// with a type from its file takes that type's colour.
Vec3 instanceColor(const ParticleRecord& record, ColorSource source, int frame);

// The particle's surface map for the frame, when maps of this resolution
// are loaded; null when it has none there.
const float* surfaceMapOf(const ParticleRecord& r, int frame, int resolution);

// The colour of particle type t (1, 2, ...) from a fixed palette.
Vec3 typeColor(int type);

// Farthest first, by distance along the view direction d from the eye.
void sortByDepth(std::vector<InstanceEntry>& entries, const Vec3& eye, const Vec3& d);
