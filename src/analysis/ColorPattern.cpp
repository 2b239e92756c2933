#include "analysis/ColorPattern.h"

#include "data/DataMaxima.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

constexpr double kSmallestSpacing = 1e-14;

float along(const Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

void dropColours(ParticleSystem& system)
{
    for (int i = 0; i < system.particleCount(); ++i) {
        ParticleRecord& r = system.record(i);
        r.colorKeys.clear();
        r.currentColor = {-1, -1, 1};
        r.hasPatternColor = false;
    }
}

// The pattern colours take the place of the colour scheme's.
void showPattern(ParticleSystem& system)
{
    system.colorMapLoaded = true;
    system.setColorScheme(system.colorScheme());
    frameCacheValid = false;
}

void paint(ParticleRecord& r, const Vec3& c)
{
    r.setPatternColor(c.x, c.y, c.z);
}

// Whether the coordinate lies within `radius` of a plane at -t, -t + step,
// ... up to t. Only the nearest planes are tried: a step far below t would
// otherwise mean more planes than could be walked through.
bool nearPlane(double c, double radius, double t, double step)
{
    double planes = std::floor(2 * t / step);
    double k = std::clamp(std::round((c + t) / step), 0.0, planes);
    for (double j : {k - 1, k, k + 1})
        if (j >= 0 && j <= planes && std::fabs(c - (-t + j * step)) <= radius)
            return true;
    return false;
}

// The coordinates across the grid lines: the first and second family's.
void acrossAxis(const Vec3& p, int axis, double& first, double& second)
{
    first = axis == 0 ? p.y : p.x;
    second = axis == 2 ? p.y : p.z;
}

}  // namespace

void applyColorSplit(ParticleSystem& system, int frame, int axis, const Vec3& origin, const Vec3& first,
                     const Vec3& second)
{
    std::lock_guard lock(system.dataLock());
    dropColours(system);
    for (int i = 0; i < system.particleCount(); ++i) {
        if (!system.present(i, frame))
            continue;
        ParticleRecord& r = system.record(i);
        double d = double(along(r.position(frame), axis)) - along(origin, axis);
        paint(r, d > 0 ? first : second);
    }
    showPattern(system);
}

void applyColorGrid(ParticleSystem& system, int frame, double a, double b, int axis, const Vec3& first,
                    const Vec3& second)
{
    std::lock_guard lock(system.dataLock());
    dropColours(system);
    if (!(a >= kSmallestSpacing && b >= kSmallestSpacing)) {
        frameCacheValid = false;
        return;
    }
    const double t = dataMaxPosition.load();
    for (int i = 0; i < system.particleCount(); ++i) {
        if (!system.present(i, frame))
            continue;
        ParticleRecord& r = system.record(i);
        double c1, c2;
        acrossAxis(r.position(frame), axis, c1, c2);
        bool onLine = nearPlane(c1, r.radius, t, a) || nearPlane(c2, r.radius, t, b);
        paint(r, onLine ? first : second);
        r.allowTransparency = !onLine;
    }
    showPattern(system);
}
