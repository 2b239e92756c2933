/*
 * Measures the room a run takes, as a box and as a radius about the origin. firstRunBox walks the
 * frames until frameBox finds a usable particle, then has addStaticObject widen that box, which
 * needs the margin frameBox has set. runReach walks no frames and starts from dataMaxPosition
 * instead.
 */
#include "viewer/RunBox.h"

#include "data/DataMaxima.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// False when the frame has no present particle with finite coordinates.
bool frameBox(const ParticleSystem& system, int frame, RunBox& box)
{
    const Vec3* positions = system.frameStore()->arrays(frame).positions;
    // Starts inside out, so the first particle sets both corners; a box left this way has no
    // meaning, hence the return value.
    box.low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    box.high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    float radius = 0;
    bool any = false;
    for (int i = 0; i < system.particleCount(); ++i) {
        const Vec3& p = positions[i];
        if (!system.present(i, frame) || !finite(p))
            continue;
        any = true;
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            box.low[k] = std::min(box.low[k], double(c[k]));
            box.high[k] = std::max(box.high[k], double(c[k]));
        }
        if (std::isfinite(system.record(i).radius))
            radius = std::max(radius, system.record(i).radius);
    }
    box.frame = frame;
    // Only particles that passed the test above count towards the largest radius.
    box.margin = system.radiiGiven() ? radius : system.particleSpacing() / 2;
    return any;
}

// The static object a descriptor shows is drawn about the origin.
void addStaticObject(const ParticleSystem& system, RunBox& box)
{
    const ParticleRecord& s = system.staticObject();
    if (s.markState == kHidden || s.shapeLists < 0 || !system.staticBox)
        return;
    const auto& [low, high] = *system.staticBox;
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(low[k]) || !std::isfinite(high[k]))
            return;
        // extent() adds the margin again, so it is taken off here: with margin 1, an object
        // reaching 10 enters as 9 and counts as 10.
        box.low[k] = std::min(box.low[k], low[k] + box.margin);
        box.high[k] = std::max(box.high[k], high[k] - box.margin);
    }
}

}  // namespace

double RunBox::extent() const
{
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        double half = (high[k] - low[k]) / 2 + margin;
        sum += half * half;
    }
    return std::sqrt(sum);
}

double runReach(const ParticleSystem& system, double margin)
{
    double reach = dataMaxPosition.load() + margin;
    const ParticleRecord& s = system.staticObject();
    if (s.markState != kHidden && s.shapeLists >= 0 && system.staticBox) {
        const auto& [low, high] = *system.staticBox;
        double far = 0;
        // The larger square on each axis gives the farthest corner: -3 to 2 adds 9.
        for (int k = 0; k < 3; ++k)
            far += std::max(low[k] * low[k], high[k] * high[k]);
        if (std::isfinite(far))
            reach = std::max(reach, std::sqrt(far));
    }
    return reach;
}

std::optional<RunBox> firstRunBox(const ParticleSystem& system)
{
    if (!system.frameStore() || system.particleCount() <= 0)
        return std::nullopt;
    RunBox box;
    // A frame without a usable particle leaves nothing behind, as frameBox resets the corners each
    // time.
    for (int f = 0; f < system.frameCount(); ++f)
        if (frameBox(system, f, box)) {
            addStaticObject(system, box);
            return box;
        }
    return std::nullopt;
}
