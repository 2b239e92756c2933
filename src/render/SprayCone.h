#pragma once

#include "data/Vec3.h"

#include <vector>

struct ConeVertex {
    Vec3 position;
    Vec3 normal;
};

// The spray cone as one triangle fan: apex first, then the rim, each rim
// point pushed along its line from the apex out to the drum wall (the
// cylinder x^2 + y^2 = drumRadius^2). angle: full opening in degrees.
std::vector<ConeVertex> sprayConeFan(const Vec3& apex, const Vec3& target, double angle, float drumRadius, int quality);
