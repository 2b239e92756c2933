#include "viewer/OrbitCamera.h"

#include "data/Vec3.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

void stepAnimation(OrbitCamera& c)
{
    if (c.stepsLeft <= 0)
        return;
    --c.stepsLeft;
    c.azimuth += c.azimuthStep;
    c.polar += c.polarStep;
    c.ClampPolar();
    double d = c.distance * c.distanceFactor;
    // Through SetDistance so that panning keeps pace with a keyboard zoom.
    c.SetDistance(d < c.epsilon ? c.epsilon : d);
}

// The angles are taken about the up axis; the eye is kept in world
// coordinates like the target.
void updateEye(OrbitCamera& c)
{
    c.eye = c.EyeNow();
}

// The stereo pair, in single precision: the eye offset to the right and the
// frustum's half-height and sideways shift at the near plane.
struct Stereo {
    Vec3 offset;
    float top = 0;
    float shift = 0;
};

// In the frame whose y is the up axis, where the view is built.
Stereo stereo(const OrbitCamera& c)
{
    Vec3 u{0, 1, 0};
    Vec3 e = toFloats(c.ToUpFrame(c.eye));
    Vec3 t = toFloats(c.ToUpFrame(c.target));
    Vec3 d{t.x - e.x, t.y - e.y, t.z - e.z};
    float half = static_cast<float>(c.angle) / 360 * std::numbers::pi_v<float>;
    float focal = static_cast<float>(length(d)) * static_cast<float>(c.focalFactor);
    normalise(u);
    normalise(d);
    Vec3 right = cross(d, u);
    normalise(right);
    float nearZ = static_cast<float>(c.minZ);
    float separation = static_cast<float>(c.eyeSeparation);
    return {scale(right, separation / 2), std::tan(half) * nearZ, 0.5f * separation * nearZ / focal};
}

struct Projection {
    GLMatrix matrix;
    bool replaces = false;
    Vec3 offset;
};

// Multiplied onto the current projection, with no stereo offset.
Projection onto(const GLMatrix& m)
{
    return {m, false, {}};
}

Projection projectionOf(const OrbitCamera& c)
{
    double d = c.distance;
    switch (c.projection) {
    case 0: return onto(perspective(c.angle, c.aspect, c.minZ, c.maxZ));
    case 1: return onto(ortho(-c.aspect * d, c.aspect * d, -d, d, -c.maxZ, c.maxZ));
    case 2: return onto(ortho(0, 110, -0.5, 107.5, -c.maxZ, c.maxZ));
    case 3:
    case 4: {
        Stereo s = stereo(c);
        double w = s.top * c.aspect;
        if (c.projection == 3)
            return {frustum(s.shift - w, w + s.shift, -s.top, s.top, c.minZ, c.maxZ), true, scale(s.offset, -1)};
        return {frustum(-w - s.shift, w - s.shift, -s.top, s.top, c.minZ, c.maxZ), true, s.offset};
    }
    }
    return onto(identityMatrix());
}

// Straight above or below the target a look-at has no sideways direction,
// so the view is built from turns instead.
GLMatrix viewFromAbove(const Vec3d& e, const Vec3d& t)
{
    GLMatrix turns = multiply(quarterTurn(1, -1), quarterTurn(2, e[1] - t[1] >= 0 ? -1 : 1));
    return multiply(turns, translation(-t[0], -e[1], -t[2]));
}

// The view is built in the frame whose y is the up axis, then the turn of
// the world into that frame is added.
GLMatrix modelView(const OrbitCamera& c, const Vec3& o)
{
    const Vec3d e = c.ToUpFrame(c.eye);
    const Vec3d t = c.ToUpFrame(c.target);
    GLMatrix view = e[0] == t[0] && e[2] == t[2]
        ? viewFromAbove(e, t)
        : lookAt({e[0] + o.x, e[1] + o.y, e[2] + o.z}, {t[0] + o.x, t[1] + o.y, t[2] + o.z}, {0, 1, 0});
    // The up axis turns the world before it is viewed.
    if (c.up[0] == 1)
        view = multiply(view, quarterTurn(2, 1));
    if (c.up[2] == 1)
        view = multiply(view, quarterTurn(0, -1));
    return view;
}

// A point in clip coordinates: inside the view volume when w >= |x|, |y|, |z|.
using ClipPoint = std::array<double, 4>;

ClipPoint toClip(const GLMatrix& m, const Vec3d& p)
{
    ClipPoint c{};
    for (int row = 0; row < 4; ++row)
        c[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    return c;
}

// The part of a convex polygon on the side w + sign * (coordinate axis) >= 0.
std::vector<ClipPoint> clipPolygon(const std::vector<ClipPoint>& polygon, int axis, int sign)
{
    std::vector<ClipPoint> kept;
    auto side = [axis, sign](const ClipPoint& c) { return c[3] + sign * c[axis]; };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ClipPoint& a = polygon[(i + polygon.size() - 1) % polygon.size()];
        const ClipPoint& b = polygon[i];
        double sa = side(a), sb = side(b);
        if ((sa < 0) != (sb < 0)) {
            double t = sa / (sa - sb);
            ClipPoint crossing;
            for (int k = 0; k < 4; ++k)
                crossing[k] = a[k] + t * (b[k] - a[k]);
            kept.push_back(crossing);
        }
        if (sb >= 0)
            kept.push_back(b);
    }
    return kept;
}

}  // namespace

Vec3d OrbitCamera::EyeNow() const
{
    if (!orbit)
        return eye;
    double s = std::sin(polar);
    Vec3d offset =
        FromUpFrame({distance * s * std::cos(azimuth), distance * std::cos(polar), distance * s * std::sin(azimuth)});
    return {target[0] + offset[0], target[1] + offset[1], target[2] + offset[2]};
}

double OrbitCamera::ShownShare(const Vec3d& low, const Vec3d& high) const
{
    OrbitCamera copy = *this;
    CameraMatrices m = copy.Prepare();
    GLMatrix toScreen = multiply(m.projection, m.modelView);
    // Corner i takes the high value on axis k when bit k of i is set.
    ClipPoint corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] =
            toClip(toScreen, {(i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2]});
    double left = 1, right = -1, bottom = 1, top = -1;
    // Each face cut down to the view volume; what is left of the six faces
    // outlines what the picture shows of the box.
    for (int axis = 0; axis < 3; ++axis) {
        int u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3);
        for (int base : {0, 1 << axis}) {
            std::vector<ClipPoint> face{corners[base], corners[base | u], corners[base | u | v], corners[base | v]};
            for (int k = 0; k < 3 && !face.empty(); ++k)
                for (int sign : {-1, 1})
                    face = clipPolygon(face, k, sign);
            for (const ClipPoint& c : face) {
                if (c[3] <= 0)
                    continue;
                left = std::min(left, c[0] / c[3]);
                right = std::max(right, c[0] / c[3]);
                bottom = std::min(bottom, c[1] / c[3]);
                top = std::max(top, c[1] / c[3]);
            }
        }
    }
    if (right < left)
        return 0;
    return std::max(right - left, top - bottom) / 2;
}

CameraMatrices OrbitCamera::Prepare()
{
    stepAnimation(*this);
    // The eye comes before the stereo offset, which is taken across the view
    // direction of this picture.
    updateEye(*this);
    if (autoDepth)
        FitDepthRange();
    Projection p = projectionOf(*this);
    return {p.matrix, p.replaces, modelView(*this, p.offset)};
}

CameraView OrbitCamera::PrepareView()
{
    CameraMatrices matrices = Prepare();
    return {matrices, eye, target, distance, up};
}
