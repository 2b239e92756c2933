#include "ContactLaw.h"

#include <algorithm>

Vec3d ContactLaw::force(const Vec3d& normal, double overlap, const Vec3d& relativeVelocity) const
{
    double approach = dot(relativeVelocity, normal);
    // The dashpot may cancel the spring on the way out but never pull.
    double push = stiffness * overlap + damping * approach;
    if (push <= 0.0)
        return {};
    Vec3d slip = relativeVelocity - normal * approach;
    double speed = length(slip);
    Vec3d f = normal * -push;
    if (speed > 0.0)
        f -= slip * (std::min(tangentialDamping * speed, friction * push) / speed);
    return f;
}
