/*
 * Builds a repeatable load while holding the data lock: the old run is emptied, a store is made,
 * and each record gets its one frame before installParticles publishes them. Every call starts a
 * new Draw from the same seed, so equal arguments give equal positions.
 */
#include "data/RandomFrame.h"

#include "data/DataMaxima.h"
#include "data/ParticleSystem.h"

#include <cmath>
#include <mutex>
#include <random>

namespace {
constexpr float kRandomRadius = 0.001f;

// Uniform in [0, 1] in steps of 1/32767. The same sequence every time, so a
// benchmark frame is the same frame.
class Draw {
public:
    double operator()() { return static_cast<double>(engine_() % 32768) / 32767.0; }

private:
    std::minstd_rand engine_{1};
};

Vec3 randomPosition(Draw& draw, bool normal)
{
    if (!normal) {
        float x = static_cast<float>(draw() - 0.5);
        float y = static_cast<float>(draw() - 0.5);
        float z = static_cast<float>(draw() - 0.5);
        return {x, y, z};
    }
    double u, v, w, s;
    // Points outside the unit ball are drawn again, as is s = 0, which log(s) / s cannot take.
    // Below 1 the logarithm is negative, so the root is real.
    do {
        u = 2 * draw() - 1;
        v = 2 * draw() - 1;
        w = 2 * draw() - 1;
        s = u * u + v * v + w * w;
    } while (s >= 1 || s == 0);
    double f = std::sqrt(-2 * std::log(s) / s);
    return {static_cast<float>(0.25 * u * f), static_cast<float>(0.25 * v * f), static_cast<float>(0.25 * w * f)};
}
}  // namespace

void generateRandomFrame(ParticleSystem& system, int n, bool normal)
{
    n = n < 0 ? 0 : n;
    std::lock_guard<DataLock> hold(system.dataLock());
    system.reset();
    // The old run's maxima would scale the new colours wrongly.
    resetDataMaxima();
    FrameStore* store = createFrameStore(n);
    // Without a store there are no records, and an empty run is installed.
    ParticleRecords records(store, store ? n : 0, kRandomRadius);
    Draw draw;
    for (ParticleRecord& r : records) {
        Vec3 p = randomPosition(draw, normal);
        r.appendFrameEuler(p, {0, 0, 0}, p, {0, 0, 0});
    }
    system.installParticles(std::move(records), store);
}
