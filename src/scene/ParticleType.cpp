#include "scene/ParticleType.h"

#include <algorithm>
#include <cmath>

namespace {

// About the element's own origin, before it is placed.
double elementReach(const ShapeElement& e)
{
    using Kind = ShapeElement::Kind;
    const double* p = e.params;
    switch (e.kind) {
    case Kind::Sphere: return std::abs(p[0]);
    case Kind::Cylinder: return std::hypot(p[0], p[1] / 2);
    case Kind::Cap: return std::hypot(p[0], p[1]);
    case Kind::Cone: {
        // Its surface runs from r1 to r2 at heights r / tan(half angle).
        const double t = std::tan(p[2]);
        const double r = std::max(std::abs(p[0]), std::abs(p[1]));
        const double reach = std::hypot(r, r / t);
        return std::isfinite(reach) ? reach : 0;
    }
    case Kind::Plate: {
        double reach = 0;
        for (int k = 0; k < 4; ++k)
            reach = std::max(
                reach, std::sqrt(p[3 * k] * p[3 * k] + p[3 * k + 1] * p[3 * k + 1] + p[3 * k + 2] * p[3 * k + 2]));
        return reach;
    }
    case Kind::Line:
        return std::max(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]),
                        std::sqrt(p[3] * p[3] + p[4] * p[4] + p[5] * p[5]));
    default: return 0;
    }
}

}  // namespace

double typeReach(const ParticleType& type)
{
    double reach = 0;
    for (const ShapeElement& e : type.elements) {
        const double own = elementReach(e);
        if (own <= 0 || !std::isfinite(own))
            continue;
        const double away = std::sqrt(double(e.position[0]) * e.position[0] + double(e.position[1]) * e.position[1] +
                                      double(e.position[2]) * e.position[2]);
        reach = std::max(reach, away + own);
    }
    return reach;
}
