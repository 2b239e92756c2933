#include "viewer/OrbitCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double dot(const Vec3d& a, const Vec3d& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The view's axes in the frame whose y is the up axis: to the right, up the
// picture, and from the target towards the eye.
struct ViewAxes {
    Vec3d right, up, back;
};

ViewAxes viewAxes(double azimuth, double polar)
{
    double s = std::sin(polar);
    Vec3d back{s * std::cos(azimuth), std::cos(polar), s * std::sin(azimuth)};
    Vec3d right{std::sin(azimuth), 0, -std::cos(azimuth)};
    // up = back x right
    Vec3d up{back[1] * right[2] - back[2] * right[1], back[2] * right[0] - back[0] * right[2],
             back[0] * right[1] - back[1] * right[0]};
    return {right, up, back};
}

}  // namespace

void OrbitCamera::FrameBox(const Vec3d& low, const Vec3d& high, double margin, double share)
{
    Vec3d centre{};
    for (int k = 0; k < 3; ++k)
        centre[k] = (low[k] + high[k]) / 2;
    // A flight to an axis view (at most 24 pictures) is framed where it
    // ends, as a descriptor's view along an axis starts one.
    const bool flying = stepsLeft > 0 && stepsLeft <= 24 && distanceFactor == 1;
    const double finalPolar = std::clamp(polar + (flying ? polarStep * stepsLeft : 0), epsilon, kPi - epsilon);
    const ViewAxes axes = viewAxes(azimuth + (flying ? azimuthStep * stepsLeft : 0), finalPolar);
    const double tanHeight = std::tan(angle / 360 * std::numbers::pi);
    const double tanWidth = tanHeight * aspect;
    double needed = 0;
    // Corner i takes the high value on axis k when bit k of i is set.
    for (int i = 0; i < 8; ++i) {
        Vec3d corner{};
        for (int k = 0; k < 3; ++k)
            corner[k] = ((i >> k) & 1 ? high[k] + margin : low[k] - margin) - centre[k];
        Vec3d p = ToUpFrame(corner);
        double x = std::abs(dot(p, axes.right)), y = std::abs(dot(p, axes.up)), z = dot(p, axes.back);
        if (projection == 1)
            needed = std::max({needed, y / share, x / (share * aspect)});
        else
            needed = std::max({needed, z + x / (share * tanWidth), z + y / (share * tanHeight)});
    }
    orbit = true;
    target = centre;
    // A single particle of no size still gets a distance to look from.
    SetDistance(needed > 0 ? needed : 1);
    autoDepth = true;
    FitDepthRange();
}

// Everything lies within dataReach of the origin, so nothing is nearer to
// the eye than |eye| - dataReach nor farther than |eye| + dataReach. The near
// plane stays a fixed fraction of the far one when the eye is among the
// particles, which keeps the depth buffer's steps far below a particle.
void OrbitCamera::FitDepthRange()
{
    const double reach = dataReach > 0 ? dataReach : std::sqrt(dot(target, target)) + distance;
    const Vec3d at = EyeNow();
    const double fromOrigin = std::sqrt(dot(at, at));
    double far = fromOrigin + reach;
    if (!(far > 0) || !std::isfinite(far))
        far = 1;
    maxZ = far * 1.01;
    minZ = std::max(far / 65536, 0.9 * (fromOrigin - reach));
}
