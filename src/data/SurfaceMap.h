#pragma once

#include <atomic>

class ParticleSystem;
class ParticleRecord;

// Grid size M of the surface maps (M x M cells per particle and frame).
extern std::atomic<int> surfaceMapResolution;
constexpr int kMaxSurfaceMapResolution = 1024;
// Largest value of the last surface-map file; the drawing normalises by it.
extern std::atomic<float> surfaceMapMaximum;

// Sets one cell of a particle's map in frame f. Frames between its last map
// and f share that map; frame f starts as a copy of the frame before it.
void addMapValue(ParticleRecord& record, int frame, int cell, float value);

// Drops every particle's maps (a map shared by several frames goes once).
void freeSurfaceMaps(ParticleSystem& system);
