#pragma once

#include "data/Vec3.h"

class ParticleSystem;

// Colour patterns that paint every particle present in `frame` with one of
// two colours by its position there, which makes the motion of initially
// ordered layers visible. Both first drop every colour map and pattern
// colour; absent particles stay without one. Both take the data lock.

// First colour where the position along `axis` (0 x, 1 y, 2 z) lies beyond
// the origin's, the second elsewhere, also exactly on the plane.
void applyColorSplit(ParticleSystem& system, int frame, int axis, const Vec3& origin, const Vec3& first,
                     const Vec3& second);

// First colour for particles within their radius of a grid line, which stay
// opaque; the second, translucent when transparency is on, for the rest. The
// grid lines run along `axis`, spaced a and b across it, out to the largest
// position of the data. A spacing below 1e-14 only clears.
void applyColorGrid(ParticleSystem& system, int frame, double a, double b, int axis, const Vec3& first,
                    const Vec3& second);
