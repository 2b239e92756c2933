#pragma once

// A streamed load checked against the same run loaded in memory.

#include "MemoryBudgetOf.h"
#include "TestFiles.h"
#include "data/FrameCache.h"
#include "data/GzipRandomAccess.h"
#include "data/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

// Every particle moves, turns and spins differently in every frame; CR LF
// line ends and a blank line put the spans' edges where a parse could slip.
inline std::string variedRun(int frames, int n, bool quaternions)
{
    std::ostringstream text;
    text.precision(7);
    text << "made by a test\r\n";
    for (int f = 0; f < frames; ++f) {
        text << "* " << 0.25 * f << "\r\n";
        if (f == 2)
            text << "\r\n";
        for (int i = 0; i < n; ++i) {
            const double a = 0.1 * i + 0.03 * f;
            text << i * 0.5 << ' ' << std::sin(a) << ' ' << f * 0.01 << ' ';
            if (quaternions)
                text << std::cos(a) << ' ' << std::sin(a) << " 0 0 ";
            else
                text << a << ' ' << 2 * a << ' ' << -a << ' ';
            text << 1 + i << ' ' << -f << " 0.5 " << a << " 1 " << i % 3 << "\r\n";
        }
    }
    return text.str();
}

// Everything a frame holds, in the order the store keeps it. What an absent
// particle's columns hold is never read (every consumer asks whether it is
// present first): only its flag counts.
inline std::vector<float> frameValues(const ParticleSystem& system, int frame)
{
    std::vector<float> values;
    for (int i = 0; i < system.particleCount(); ++i) {
        if (!system.present(i, frame)) {
            values.insert(values.end(), 17, 0.0f);
            continue;
        }
        const ParticleRecord& r = system.record(i);
        const Orientation o = r.orientation(frame);
        for (Vec3 v : {r.position(frame), r.vector(frame, kVelocity), r.vector(frame, kAngularVelocity),
                       r.vector(frame, kNormal)})
            values.insert(values.end(), {v.x, v.y, v.z});
        values.insert(values.end(), {o.angle, o.x, o.y, o.z, system.present(i, frame) ? 1.0f : 0.0f});
    }
    return values;
}

// Access points every 16 KB of text, so that small runs have many.
inline void closePoints(ParticleDataReader& r)
{
    dynamic_cast<GzParticleDataReader&>(r).setAccessSpacing(16384);
}

// A load that keeps every frame, taken apart before the streamed load
// replaces the process's frame store.
struct Expected {
    std::string report;
    std::vector<std::vector<float>> frames;
    std::vector<double> times;
};

inline Expected loadInMemory(const std::string& name)
{
    Expected e;
    Loaded l;
    EXPECT_TRUE(runLoad(l, name)) << l.failure;
    EXPECT_EQ(l.system.frameStore()->streaming(), nullptr);
    e.report = l.system.buildDataReport();
    for (int f = 0; f < l.system.frameCount(); ++f) {
        e.frames.push_back(frameValues(l.system, f));
        e.times.push_back(l.system.frameTime(f));
    }
    return e;
}

inline void expectFrame(Loaded& l, const Expected& e, int frame)
{
    std::lock_guard<DataLock> hold(l.lock);
    l.system.frameStore()->setPlayhead(frame, 1);
    const std::vector<float> values = frameValues(l.system, frame);
    const std::vector<float>& expected = e.frames[static_cast<std::size_t>(frame)];
    ASSERT_EQ(values.size(), expected.size()) << "frame " << frame;
    const auto [got, want] = std::mismatch(values.begin(), values.end(), expected.begin());
    // Values come 17 a particle: position, velocity, angular velocity,
    // normal, orientation, present.
    ASSERT_TRUE(got == values.end()) << "frame " << frame << ", particle " << (got - values.begin()) / 17 << ", value "
                                     << (got - values.begin()) % 17 << ": " << *got << " for " << *want;
}

// The index with one access point damaged.
inline std::shared_ptr<FrameIndex> damagedCopy(const FrameIndex& from, long point,
                                               const std::function<void(AccessPoint&)>& damage)
{
    auto to = std::make_shared<FrameIndex>();
    to->fileName = from.fileName;
    to->identity = from.identity;
    to->particles = from.particles;
    to->quaternions = from.quaternions;
    for (std::size_t i = 0; i < from.spans.size(); ++i)
        to->spans.push_back(from.spans[i]);
    for (std::size_t i = 0; i < from.accessPoints.size(); ++i) {
        AccessPoint p = from.accessPoints[i];
        if (static_cast<long>(i) == point)
            damage(p);
        to->accessPoints.push_back(p);
    }
    return to;
}

// After the run's last frame, a jump far back to `frame` inflates from the
// access point nearest before it, not from the start of its file. `run`
// knows the frames' spans and points (span, pointOf) and checks their text
// (expectSpan).
template <typename Run>
void expectJumpBackFromNearestPoint(const Run& run, GzipRandomAccess& bytes, int last, int frame)
{
    run.expectSpan(bytes, last);
    const std::uint64_t before = bytes.inflated();
    run.expectSpan(bytes, frame);
    EXPECT_EQ(bytes.lastStart(), run.pointOf(frame));
    EXPECT_GE(bytes.lastStart(), 0);
    EXPECT_LT(bytes.inflated() - before, run.span(frame).start / 2);
}
