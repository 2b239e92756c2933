#include "scene/ParticleType.h"

#include <algorithm>
#include <cmath>

namespace {

using Kind = ShapeElement::Kind;

bool turned(const ShapeElement& e)
{
    const bool angles = e.angles[0] != 0 || e.angles[1] != 0 || e.angles[2] != 0;
    const bool quaternion = e.orientation[1] != 0 || e.orientation[2] != 0 || e.orientation[3] != 0;
    return angles || quaternion;
}

// The box of one shape about its own origin, as its surface is built;
// empty (low above high) for shapes whose size the descriptor does not give.
ShapeBox ownBox(const ShapeElement& e)
{
    const double* p = e.params;
    switch (e.kind) {
    case Kind::Sphere: return {{-p[0], -p[0], -p[0]}, {p[0], p[0], p[0]}};
    case Kind::Cylinder: return {{-p[0], -p[0], -p[1] / 2}, {p[0], p[0], p[1] / 2}};
    case Kind::Cap: return {{-p[0], -p[0], -std::abs(p[1])}, {p[0], p[0], std::abs(p[1])}};
    case Kind::Cone: {
        // Its surface runs from r1 to r2 at heights r / tan(half angle).
        const double t = std::tan(p[2]);
        const double r = std::max(std::abs(p[0]), std::abs(p[1]));
        const double z1 = p[0] / t, z2 = p[1] / t;
        if (!std::isfinite(z1) || !std::isfinite(z2))
            return {};
        return {{-r, -r, std::min(z1, z2)}, {r, r, std::max(z1, z2)}};
    }
    case Kind::Plate:
    case Kind::Line: {
        ShapeBox box;
        for (int k = 0; k < (e.kind == Kind::Plate ? 4 : 2); ++k)
            box.add({p[3 * k], p[3 * k + 1], p[3 * k + 2]});
        return box;
    }
    default: return {};
    }
}

}  // namespace

void ShapeBox::add(const Vec3d& point)
{
    for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], point[k]);
        high[k] = std::max(high[k], point[k]);
    }
}

ShapeBox typeBox(const ParticleType& type)
{
    ShapeBox box;
    for (const ShapeElement& e : type.elements) {
        ShapeBox own = ownBox(e);
        if (own.empty())
            continue;
        // A turned shape is bounded by the sphere round its box.
        if (turned(e)) {
            double reach = 0;
            for (int k = 0; k < 3; ++k)
                reach += std::max(own.low[k] * own.low[k], own.high[k] * own.high[k]);
            reach = std::sqrt(reach);
            own = {{-reach, -reach, -reach}, {reach, reach, reach}};
        }
        for (int k = 0; k < 3; ++k) {
            own.low[k] += e.position[k];
            own.high[k] += e.position[k];
        }
        box.add(own.low);
        box.add(own.high);
    }
    return box;
}
