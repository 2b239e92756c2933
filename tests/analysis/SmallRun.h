#pragma once

#include "data/DataMaxima.h"
#include "data/ParticleSystem.h"

#include <functional>
#include <vector>

// A run of particles placed by a function of (particle, frame), with frame
// f at time 0.5 f. With `presence`, absent(i, f) leaves particle i out of
// frame f, as in runs whose particles come and go.
struct SmallRun {
    using Place = std::function<Vec3(int, int)>;
    using Absent = std::function<bool(int, int)>;

    SmallRun(int n, int frames, const Place& place, float radius = 0.01f, const Absent& absent = {})
    {
        resetDataMaxima();
        FrameStore* store = createFrameStore(n, static_cast<bool>(absent));
        ParticleRecords records(store, n, radius);
        const float identity[4] = {1, 0, 0, 0};
        for (int f = 0; f < frames; ++f) {
            for (int i = 0; i < n; ++i) {
                Vec3 p = place(i, f);
                records[i].appendFrame(p, identity, {p.x * 10, p.y * 10, p.z * 10}, {-p.x, -p.y, -p.z});
                raiseDataMaxima(p, {}, {});
            }
            if (absent)
                for (int i = 0; i < n; ++i)
                    store->arrays(f).present[i] = absent(i, f) ? 0 : 1;
        }
        system.installParticles(std::move(records), store);
        for (int f = 0; f < frames; ++f)
            system.appendFrameTime(0.5 * f);
        system.setFrameCount(frames);
    }

    DataLock lock;
    ParticleSystem system{lock};
};
