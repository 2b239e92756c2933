/*
 * Changes the camera's stored state in answer to drags, the wheel, settings and animation
 * commands; the eye and matrices are worked out from it later, in Prepare. The Start methods only
 * set step sizes and a count, and Prepare uses up one step per picture. Pans and axis flights are
 * computed in a frame whose y is the up axis, so the same formulas serve all three up axes.
 */
#include "viewer/OrbitCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using std::numbers::pi;

void OrbitCamera::SetViewDefaults()
{
    SetDistance(600);
    minZ = 0.1;
    maxZ = 750;
    azimuth = 1;
    polar = 1;
    target = {0, 0, 0};
    angle = 60;
    up = {0, 1, 0};
    projection = 0;
}

void OrbitCamera::UseSettings(const CameraSettings& settings)
{
    SetDistance(settings.distance);
    minZ = settings.minZ;
    maxZ = settings.maxZ;
}

// Distance and panScale must change together: at 600 a pixel pans 6 units, at 60 only 0.6.
void OrbitCamera::SetDistance(double d)
{
    distance = d;
    panScale = d / 100;
}

void OrbitCamera::SetFree(const Vec3d& eyePoint, const Vec3d& targetPoint)
{
    eye = eyePoint;
    target = targetPoint;
    orbit = false;
}

void OrbitCamera::SetTarget(double x, double y, double z)
{
    target = {x, y, z};
}

std::array<double, 6> OrbitCamera::GetEyeAndTarget() const
{
    return {eye[0], eye[1], eye[2], target[0], target[1], target[2]};
}

void OrbitCamera::ClampPolar()
{
    if (polar < epsilon)
        polar = epsilon;
    if (polar > pi - epsilon)
        polar = pi - epsilon;
}

int OrbitCamera::UpAxis() const
{
    // An exact comparison, so up must hold exact ones, as SetUpAxis writes; anything else counts
    // as y.
    if (up[0] == 1)
        return 0;
    return up[2] == 1 ? 2 : 1;
}

void OrbitCamera::SetUpAxis(int axis)
{
    up = {0, 0, 0};
    up[std::clamp(axis, 0, 2)] = 1;
}

// Up z turns the world -90 degrees about x, up x +90 degrees about z.
Vec3d OrbitCamera::ToUpFrame(const Vec3d& p) const
{
    // With z up, (0, 0, 1) becomes (0, 1, 0). FromUpFrame must undo each case exactly, or pans
    // would shift the target wrongly.
    switch (UpAxis()) {
    case 0: return {-p[1], p[0], p[2]};
    case 2: return {p[0], p[2], -p[1]};
    default: return p;
    }
}

Vec3d OrbitCamera::FromUpFrame(const Vec3d& p) const
{
    switch (UpAxis()) {
    case 0: return {p[1], -p[0], p[2]};
    case 2: return {p[0], -p[2], p[1]};
    default: return p;
    }
}

namespace {

// Pans move the target in the frame whose y is the up axis.
void moveTarget(OrbitCamera& c, const Vec3d& step)
{
    Vec3d t = c.ToUpFrame(c.target);
    for (int k = 0; k < 3; ++k)
        t[k] += step[k];
    c.target = c.FromUpFrame(t);
}

}  // namespace

void OrbitCamera::DragHorizontal(int x)
{
    if (!orbit)
        return;
    double dx = lastMouseX - x;
    if (dragMode == 0) {
        azimuth -= dx / 100;
    } else if (dragMode == 1 || dragMode == 2) {
        // The direction azimuth + pi/2 is level and square to the line of sight, so the pan runs
        // across the picture.
        moveTarget(*this, {std::cos(azimuth + pi / 2) * dx * panScale, 0, std::sin(azimuth + pi / 2) * dx * panScale});
    }
    lastMouseX = x;
}

void OrbitCamera::DragVertical(int y)
{
    if (!orbit)
        return;
    double dy = lastMouseY - y;
    switch (dragMode) {
    case 0:
        polar += (flipAxis ? 1 : -1) * dy / 100;
        ClampPolar();
        break;
    case 1: moveTarget(*this, {0, dy * panScale, 0}); break;
    case 2: moveTarget(*this, {-std::cos(azimuth) * dy * panScale, 0, -std::sin(azimuth) * dy * panScale}); break;
    // Dragging up 50 pixels halves the distance; at 150 the factor is -0.5, and abs keeps the
    // distance positive.
    case 3: SetDistance(std::abs((1 - 0.01 * dy) * distance)); break;
    }
    lastMouseY = y;
}

void OrbitCamera::Wheel(int delta)
{
    SetDistance(delta > 0 ? std::abs(distance / 1.5) : std::abs(distance * 1.5));
}

namespace {

// The nearer of the two azimuths that look along the axis.
double goalAzimuth(int axis, double azimuth, double epsilon)
{
    if (axis == 2)
        return azimuth <= pi ? pi / 2 - epsilon : 3 * pi / 2 + epsilon;
    if (azimuth < pi / 2)
        return epsilon;
    if (azimuth <= 3 * pi / 2)
        return pi - epsilon;
    // The goal is a full turn rather than 0, so a flight from 6.0 goes on to about 6.28 instead of
    // back around.
    return 2 * pi + epsilon;
}

}  // namespace

void OrbitCamera::StartViewAlongAxis(int worldAxis, int fps)
{
    // The flight is planned in the frame whose y is the up axis.
    Vec3d along{0, 0, 0};
    along[std::clamp(worldAxis, 0, 2)] = 1;
    along = ToUpFrame(along);
    // With z up, world axis 2 becomes y here, which makes the flight end looking from above.
    const int axis = along[0] != 0 ? 0 : along[1] != 0 ? 1 : 2;
    azimuth = std::fmod(azimuth, 2 * pi);
    // fmod keeps the sign, while goalAzimuth expects 0 to 2 pi.
    if (azimuth < 0)
        azimuth += 2 * pi;
    if (polar > pi - epsilon)
        polar = pi - epsilon;
    // 30 fps gives 15 steps, and the lower bound avoids dividing by 0. FrameBox recognises a
    // flight by at most 24 steps, so the two limits must agree.
    int n = std::clamp(fps / 2, 1, 24);
    stepsLeft = n;
    distanceFactor = 1;
    azimuthStep = (goalAzimuth(axis, azimuth, epsilon) - azimuth) / n;
    double goalPolar = axis == 1 ? epsilon : pi / 2;
    polarStep = (goalPolar - polar) / n;
}

// Each picture applies all three movements, so the other two are set to have no effect.
void OrbitCamera::StartSpin(double step)
{
    azimuthStep = step;
    polarStep = 0;
    distanceFactor = 1;
    stepsLeft = 1000;
}

void OrbitCamera::StartTilt(double step)
{
    polarStep = step;
    azimuthStep = 0;
    distanceFactor = 1;
    stepsLeft = 1000;
}

void OrbitCamera::StartZoom(double factor)
{
    distanceFactor = factor;
    azimuthStep = 0;
    polarStep = 0;
    stepsLeft = 1000;
}

void OrbitCamera::StopAnimation()
{
    stepsLeft = 0;
    azimuthStep = 0;
    polarStep = 0;
    distanceFactor = 1;
}

void OrbitCamera::ToggleProjection()
{
    // Projections 2, 3 and 4 also go to 0.
    projection = projection == 0 ? 1 : 0;
}
