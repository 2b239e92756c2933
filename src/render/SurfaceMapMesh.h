#pragma once

#include <cstddef>
#include <vector>

// The one sphere every surface-mapped particle is drawn with: M meridians
// of M + 2 vertices each (north pole, M rings, south pole) on the unit
// sphere, as one triangle strip that closes the last meridian onto the
// first. Its normals are its positions.
struct SurfaceMapMesh {
    int resolution = 0;
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<unsigned> strip;
};

SurfaceMapMesh buildSurfaceMapMesh(int resolution);

// How a map value v becomes a coordinate on the colour band, for the
// mapping 0 linear, 1 logarithmic, 2 square root and the value at the top
// of the band; always within [0.0001, 0.9999]. Negative values count as 0,
// and a top that is not above 0 puts everything at the bottom.
float surfaceMapCoordinate(float v, float maximum, int scale);

// The band coordinates of one particle's M x M map (row g is meridian g),
// one per vertex of the mesh: the poles repeat the meridian's first and
// last value.
void surfaceMapCoordinates(const float* map, int resolution, float maximum, int scale, float* out);

inline std::size_t surfaceMapVertexCount(int resolution)
{
    return static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution + 2);
}
