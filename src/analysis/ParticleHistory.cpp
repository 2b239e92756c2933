#include "analysis/ParticleHistory.h"

#include "analysis/Graph.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

namespace {

const char* const kQuantityNames[kHistoryQuantities] = {
    "X Coordinate", "Y Coordinate", "Z Coordinate", "X Velocity", "Y Velocity",
    "Z Velocity",   "Eta-Dot",      "Xi-Dot",       "Lambda-Dot",
};

// Position, velocity or angular velocity, by threes.
double component(const ParticleRecord& record, int frame, int quantity)
{
    Vec3 v = quantity < 3 ? record.position(frame) : record.vector(frame, quantity < 6 ? kVelocity : kAngularVelocity);
    const float parts[3] = {v.x, v.y, v.z};
    return parts[quantity % 3];
}

}  // namespace

std::string quantityName(int quantity)
{
    return quantity >= 0 && quantity < kHistoryQuantities ? kQuantityNames[quantity] : "";
}

bool showParticleHistory(const ParticleSystem& system, int particle, int quantity, Graph& graph)
{
    if (quantity < 0 || quantity >= kHistoryQuantities)
        return false;
    std::vector<double> times;
    std::vector<double> values;
    {
        // A run whose particles come and go makes its records anew as it grows.
        std::lock_guard lock(system.dataLock());
        if (particle < 0 || particle >= system.particleCount())
            return false;
        const ParticleRecord& record = system.record(particle);
        int frames = std::min(record.frames(), system.frameCount());
        for (int f = 0; f < frames; ++f) {
            times.push_back(system.frameTime(f));
            values.push_back(system.present(particle, f) ? component(record, f, quantity)
                                                         : std::numeric_limits<double>::quiet_NaN());
        }
    }
    graph.setData(times, values);
    graph.firstLabel = "Time";
    graph.secondLabel = "PID " + std::to_string(particle) + " " + kQuantityNames[quantity];
    return true;
}
