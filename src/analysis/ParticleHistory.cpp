/*
 * Builds the curve of one quantity of one particle over time. The constructor checks the request
 * and, under the data lock, copies the frame times and sets up as many values; visit then fills
 * one slot per frame, in whatever order the frames come, and show hands both lists to a graph.
 * showParticleHistory does all of this in one call.
 */
#include "analysis/ParticleHistory.h"

#include "analysis/Graph.h"
#include "data/FramePass.h"
#include "data/ParticleSystem.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <numeric>

namespace {

const char* const kQuantityNames[kHistoryQuantities] = {
    "X Coordinate", "Y Coordinate", "Z Coordinate", "X Velocity", "Y Velocity",
    "Z Velocity",   "Eta-Dot",      "Xi-Dot",       "Lambda-Dot",
};

// Position, velocity or angular velocity, by threes.
double component(const FrameArrays& a, int particle, int quantity)
{
    // Quantity 7 picks the angular velocities and, as 7 % 3 is 1, their y part.
    const Vec3* by = quantity < 3 ? a.positions : quantity < 6 ? a.velocities : a.angularVelocities;
    const Vec3& v = by[particle];
    const float parts[3] = {v.x, v.y, v.z};
    return parts[quantity % 3];
}

}  // namespace

std::string quantityName(int quantity)
{
    return quantity >= 0 && quantity < kHistoryQuantities ? kQuantityNames[quantity] : "";
}

ParticleHistory::ParticleHistory(const ParticleSystem& system, int particle, int quantity)
    : particle_(particle), quantity_(quantity)
{
    if (quantity < 0 || quantity >= kHistoryQuantities)
        return;
    // A run whose particles come and go makes its records anew as it grows.
    std::lock_guard lock(system.dataLock());
    if (particle < 0 || particle >= system.particleCount())
        return;
    shownId_ = system.particleId(particle);
    // Dumps come from codes whose runs are, by convention, in SI units.
    const FrameTimeUnit unit = system.frameTimeUnit();
    timeLabel_ = unit == FrameTimeUnit::Second ? "Time (s)" : unit == FrameTimeUnit::Timestep ? "Step" : "Time";
    if (unit != FrameTimeUnit::File)
        valueUnit_ = quantity < 3 ? " (m)" : quantity < 6 ? " (m/s)" : " (rad/s)";
    // The shorter of the particle's record and the run, so that no time is asked for a frame the
    // run lacks.
    const int frames = std::min(system.record(particle).frames(), system.frameCount());
    for (int f = 0; f < frames; ++f)
        times_.push_back(system.frameTime(f));
    // NaN is what the graph takes for a gap, so a slot that visit never fills draws no line.
    values_.assign(times_.size(), std::numeric_limits<double>::quiet_NaN());
    valid_ = true;
}

std::vector<int> ParticleHistory::frames() const
{
    std::vector<int> frames(times_.size());
    std::iota(frames.begin(), frames.end(), 0);
    return frames;
}

void ParticleHistory::visit(int frame, const FrameArrays& arrays)
{
    // Frames beyond those counted at construction are dropped, which keeps values_ as long as
    // times_.
    if (frame < 0 || static_cast<std::size_t>(frame) >= values_.size())
        return;
    // A null presence array means that every particle is there in this frame.
    if (!arrays.present || arrays.present[particle_])
        values_[static_cast<std::size_t>(frame)] = component(arrays, particle_, quantity_);
}

void ParticleHistory::show(Graph& graph) const
{
    graph.setData(times_, values_);
    graph.firstLabel = timeLabel_;
    // Needs a valid history: quantity_ indexes the name table unchecked here.
    graph.secondLabel = "PID " + std::to_string(shownId_) + " " + kQuantityNames[quantity_] + valueUnit_;
}

bool showParticleHistory(const ParticleSystem& system, int particle, int quantity, Graph& graph)
{
    ParticleHistory history(system, particle, quantity);
    if (!history.valid())
        return false;
    FramePass(system, history.frames(), [&](int f, const FrameArrays& a) { history.visit(f, a); }).run();
    history.show(graph);
    return true;
}
