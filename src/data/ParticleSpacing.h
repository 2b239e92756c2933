#pragma once

#include <cstddef>

// The typical distance between neighbouring particles: the median, over the
// distinct positions of the particles (of a few thousand of them in a large
// run), of the distance to the nearest other position. Particle i's x, y, z
// are xyz[i * stride] onwards; positions that are not finite are left out.
// 0 when no two positions differ.
double typicalSpacing(const float* xyz, std::size_t count, std::size_t stride);
