#include "EulerAngles.h"

#include "PortableMath.h"

#include <cmath>

Vec3d eulerAngles(const Quat& q)
{
    // Elements of the rotation matrix R = Rx(eta) Ry(xi) Rz(lambda).
    double r00 = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
    double r01 = 2.0 * (q.x * q.y - q.w * q.z);
    double r02 = 2.0 * (q.x * q.z + q.w * q.y);
    double r12 = 2.0 * (q.y * q.z - q.w * q.x);
    double r22 = 1.0 - 2.0 * (q.x * q.x + q.y * q.y);
    double cosXi = std::sqrt(r00 * r00 + r01 * r01);
    double xi = portableAtan2(r02, cosXi);
    if (cosXi > 1e-12)
        return {portableAtan2(-r12, r22), xi, portableAtan2(-r01, r00)};
    // Gimbal lock: only eta +- lambda is defined; put it all in eta.
    double r11 = 1.0 - 2.0 * (q.x * q.x + q.z * q.z);
    double r21 = 2.0 * (q.y * q.z + q.w * q.x);
    return {portableAtan2(r21, r11), xi, 0.0};
}
