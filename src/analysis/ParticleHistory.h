#pragma once

#include "data/FrameStore.h"

#include <cstdint>
#include <string>
#include <vector>

class Graph;
class ParticleSystem;

// The quantities a particle's graph can show, in the order of the dialog.
constexpr int kHistoryQuantities = 9;

// "X Coordinate" ... "Lambda-Dot"; empty for a number out of range.
std::string quantityName(int quantity);

// Particle `particle`'s quantity over its frames against the frame times,
// gathered by a pass over those frames (see FramePass).
class ParticleHistory {
public:
    // Takes the data lock to read the particle's frames and their times.
    ParticleHistory(const ParticleSystem& system, int particle, int quantity);

    // False when there is no such particle or quantity.
    bool valid() const { return valid_; }
    // The frames the pass visits: all the particle's.
    std::vector<int> frames() const;
    void visit(int frame, const FrameArrays& arrays);
    // The graph labelled "Time" and "PID <n> <quantity>"; frames where the
    // particle is absent (runs whose particles come and go) are gaps.
    void show(Graph& graph) const;

private:
    int particle_;
    // The id the file gives it, as the graph names it.
    std::int64_t shownId_ = 0;
    // What the axes show: "Time (s)", "Step" or "Time", and " (m/s)" where
    // the run's units are known.
    std::string timeLabel_ = "Time";
    std::string valueUnit_;
    int quantity_;
    bool valid_ = false;
    std::vector<double> times_;
    std::vector<double> values_;
};

// The whole history at once, for a run in memory. False, leaving the graph
// as it was, when there is no such particle or quantity.
bool showParticleHistory(const ParticleSystem& system, int particle, int quantity, Graph& graph);
