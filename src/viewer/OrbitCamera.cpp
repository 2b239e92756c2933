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

void OrbitCamera::DragHorizontal(int x)
{
    if (!orbit)
        return;
    double dx = lastMouseX - x;
    if (dragMode == 0) {
        azimuth -= dx / 100;
    } else if (dragMode == 1 || dragMode == 2) {
        target[0] += std::cos(azimuth + pi / 2) * dx * panScale;
        target[2] += std::sin(azimuth + pi / 2) * dx * panScale;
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
    case 1: target[1] += dy * panScale; break;
    case 2:
        target[0] -= std::cos(azimuth) * dy * panScale;
        target[2] -= std::sin(azimuth) * dy * panScale;
        break;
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
    return 2 * pi + epsilon;
}

}  // namespace

void OrbitCamera::StartViewAlongAxis(int axis, int fps)
{
    azimuth = std::fmod(azimuth, 2 * pi);
    if (azimuth < 0)
        azimuth += 2 * pi;
    if (polar > pi - epsilon)
        polar = pi - epsilon;
    int n = std::clamp(fps / 2, 1, 24);
    stepsLeft = n;
    distanceFactor = 1;
    azimuthStep = (goalAzimuth(axis, azimuth, epsilon) - azimuth) / n;
    double goalPolar = axis == 1 ? epsilon : pi / 2;
    polarStep = (goalPolar - polar) / n;
}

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
    projection = projection == 0 ? 1 : 0;
}
