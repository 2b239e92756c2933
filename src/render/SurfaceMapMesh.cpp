/*
 * Builds a unit sphere as one triangle strip and turns square maps of values into colour-band
 * coordinates for its vertices. Mesh and coordinates both go meridian by meridian from pole to
 * pole, so the two vertex orders have to stay the same.
 */
#include "render/SurfaceMapMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

SurfaceMapMesh buildSurfaceMapMesh(int m)
{
    SurfaceMapMesh mesh;
    if (m < 1)
        return mesh;
    mesh.resolution = m;
    const double pi = std::numbers::pi;
    const unsigned perMeridian = static_cast<unsigned>(m + 2);
    for (int g = 0; g < m; ++g) {
        const double phi = (g + 0.5) * 2 * pi / m;
        mesh.positions.insert(mesh.positions.end(), {0.0f, 1.0f, 0.0f});
        for (int k = 0; k < m; ++k) {
            const double theta = (k + 0.5) * pi / m;
            mesh.positions.insert(mesh.positions.end(),
                                  {static_cast<float>(std::cos(phi) * std::sin(theta)),
                                   static_cast<float>(std::cos(theta)),
                                   static_cast<float>(std::sin(phi) * std::sin(theta))});
        }
        mesh.positions.insert(mesh.positions.end(), {0.0f, -1.0f, 0.0f});
    }
    // Each meridian paired with the next; the last with the first.
    for (unsigned r = 0; r < static_cast<unsigned>(m); ++r) {
        const unsigned next = (r + 1) % static_cast<unsigned>(m);
        // No restart vertices are needed: the step to the next pair of meridians goes south,
        // south, north, north, and each triangle across it has two corners at the same pole, so no
        // area.
        for (unsigned j = 0; j < perMeridian; ++j) {
            mesh.strip.push_back(r * perMeridian + j);
            mesh.strip.push_back(next * perMeridian + j);
        }
    }
    return mesh;
}

float surfaceMapCoordinate(float v, float maximum, int scale)
{
    double t = 0.0;
    if (maximum > 0 && std::isfinite(maximum)) {
        // NaN and negative infinity count as 0, positive infinity as the maximum.
        const double x = std::isfinite(v) ? std::max(0.0f, v) : (v > 0 ? maximum : 0.0f);
        switch (scale) {
        // Adding 1 maps 0 to 0, and dividing by log 11 maps the maximum to 1.
        case 1: t = std::log(10.0 * x / maximum + 1.0) / std::log(11.0); break;
        case 2: t = std::sqrt(x) / std::sqrt(static_cast<double>(maximum)); break;
        default: t = x / maximum; break;
        }
    }
    return static_cast<float>(std::clamp(t, 0.0001, 0.9999));
}

void surfaceMapCoordinates(const float* map, int m, float maximum, int scale, float* out)
{
    for (int g = 0; g < m; ++g) {
        const float* row = map + static_cast<std::size_t>(g) * static_cast<std::size_t>(m);
        // k = -1 and k = m are the poles, clamped to the first and last value; m = 2 writes 8
        // floats.
        for (int k = -1; k <= m; ++k)
            *out++ = surfaceMapCoordinate(row[std::clamp(k, 0, m - 1)], maximum, scale);
    }
}
