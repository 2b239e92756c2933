#include "viewer/OrbitCamera.h"

#include "data/Vec3.h"

#include <cmath>
#include <numbers>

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

void updateEye(OrbitCamera& c)
{
    if (!c.orbit)
        return;
    double s = std::sin(c.polar);
    c.eye = {c.target[0] + c.distance * s * std::cos(c.azimuth), c.target[1] + c.distance * std::cos(c.polar),
             c.target[2] + c.distance * s * std::sin(c.azimuth)};
}

// The stereo pair, in single precision: the eye offset to the right and the
// frustum's half-height and sideways shift at the near plane.
struct Stereo {
    Vec3 offset;
    float top = 0;
    float shift = 0;
};

Stereo stereo(const OrbitCamera& c)
{
    Vec3 u = toFloats(c.up);
    Vec3 e = toFloats(c.eye);
    Vec3 t = toFloats(c.target);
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
GLMatrix viewFromAbove(const OrbitCamera& c)
{
    GLMatrix turns = multiply(quarterTurn(1, -1), quarterTurn(2, c.eye[1] - c.target[1] >= 0 ? -1 : 1));
    return multiply(turns, translation(-c.target[0], -c.eye[1], -c.target[2]));
}

GLMatrix modelView(const OrbitCamera& c, const Vec3& o)
{
    const Vec3d& e = c.eye;
    const Vec3d& t = c.target;
    GLMatrix view = e[0] == t[0] && e[2] == t[2]
        ? viewFromAbove(c)
        : lookAt({e[0] + o.x, e[1] + o.y, e[2] + o.z}, {t[0] + o.x, t[1] + o.y, t[2] + o.z}, {0, 1, 0});
    // The up axis turns the world before it is viewed.
    if (c.up[0] == 1)
        view = multiply(view, quarterTurn(2, 1));
    if (c.up[2] == 1)
        view = multiply(view, quarterTurn(0, -1));
    return view;
}

}  // namespace

CameraMatrices OrbitCamera::Prepare()
{
    stepAnimation(*this);
    // The eye comes before the stereo offset, which is taken across the view
    // direction of this picture.
    updateEye(*this);
    Projection p = projectionOf(*this);
    return {p.matrix, p.replaces, modelView(*this, p.offset)};
}

CameraView OrbitCamera::PrepareView()
{
    CameraMatrices matrices = Prepare();
    return {matrices, eye, target, distance};
}
