#include "RandomRotation.h"

#include <cmath>

// Both by rejection: a uniform point in the ball, scaled to the sphere. The
// tiny inner ball is rejected too, so that scaling up cannot blow rounding up.

Vec3d randomDirection(SplitMix& random)
{
    for (;;) {
        Vec3d v{random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(-1, 1)};
        double r2 = dot(v, v);
        if (r2 > 1e-6 && r2 <= 1.0)
            return v * (1.0 / std::sqrt(r2));
    }
}

Quat randomOrientation(SplitMix& random)
{
    for (;;) {
        Quat q{random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(-1, 1)};
        double r2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
        if (r2 > 1e-6 && r2 <= 1.0)
            return normalised(q);
    }
}
