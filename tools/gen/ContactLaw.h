#pragma once

#include "Vector.h"

// Soft-sphere contact: a linear spring and dashpot along the normal, and a
// viscous tangential force capped by Coulomb friction. Keeps no history
// between steps, so contacts need no bookkeeping.
struct ContactLaw {
    double stiffness;
    double damping;
    double tangentialDamping;
    double friction;

    // Force on a body whose surface touches another along normal (unit,
    // pointing from the body to the other) with the given overlap, the
    // surface moving at relativeVelocity with respect to the other's.
    Vec3d force(const Vec3d& normal, double overlap, const Vec3d& relativeVelocity) const;
};
