#pragma once

// What every wall reader promises of the mesh it accepts: indices within
// the points and points that are finite. A break of it aborts, for the
// fuzzer to keep the input.

#include "scene/WallMesh.h"

#include <cmath>
#include <cstdlib>

inline void checkWall(bool read, const WallMesh& mesh)
{
    if (!read)
        return;
    if (mesh.triangles.size() % 3 != 0)
        std::abort();
    for (std::uint32_t i : mesh.triangles)
        if (i >= mesh.points.size())
            std::abort();
    for (const Vec3& p : mesh.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            std::abort();
}
