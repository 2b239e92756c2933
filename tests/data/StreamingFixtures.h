#pragma once

// A streamed load checked against the same run loaded in memory.

#include "TestFiles.h"
#include "data/FrameCache.h"

#include <mutex>
#include <vector>

// Everything a frame holds, in the order the store keeps it.
inline std::vector<float> frameValues(const ParticleSystem& system, int frame)
{
    std::vector<float> values;
    for (int i = 0; i < system.particleCount(); ++i) {
        const ParticleRecord& r = system.record(i);
        const Orientation o = r.orientation(frame);
        for (Vec3 v : {r.position(frame), r.vector(frame, kVelocity), r.vector(frame, kAngularVelocity),
                       r.vector(frame, kNormal)})
            values.insert(values.end(), {v.x, v.y, v.z});
        values.insert(values.end(), {o.angle, o.x, o.y, o.z, system.present(i, frame) ? 1.0f : 0.0f});
    }
    return values;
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
    ASSERT_EQ(frameValues(l.system, frame), e.frames[static_cast<std::size_t>(frame)]) << "frame " << frame;
}
