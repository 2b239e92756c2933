#pragma once

#include "data/StableArray.h"
#include "data/Vec3.h"

#include <cstddef>
#include <memory>

// Pointers into one frame's single allocation. Orientations are four floats
// per particle: angle in degrees, then the unit axis.
struct FrameArrays {
    Vec3* positions = nullptr;
    float* orientations = nullptr;
    Vec3* velocities = nullptr;
    Vec3* angularVelocities = nullptr;
    Vec3* normals = nullptr;
};

// Per-frame state of a fixed set of particles. Every frame is one zero-filled
// block; blocks never move once made, so the interface thread may read any
// frame below frameCount() while a worker appends more.
class FrameStore {
public:
    // Floats per particle in one frame block: 3 + 4 + 3 + 3 state, 3 normal.
    static constexpr std::size_t kFloatsPerParticle = 16;
    static constexpr std::size_t kReservedFrames = 128;

    // Null when frame 0 cannot be allocated.
    static std::unique_ptr<FrameStore> create(int particleCount);

    ~FrameStore();
    FrameStore(const FrameStore&) = delete;
    FrameStore& operator=(const FrameStore&) = delete;

    int particleCount() const { return particleCount_; }
    int frameCount() const { return static_cast<int>(frames_.size()); }

    // The arrays of frame `frame`, or of frame 0 for an index out of range.
    FrameArrays arrays(int frame) const;

    // Appends zero-filled blocks until `frame` exists, then writes the
    // particle's column. False (nothing written) when memory runs out.
    bool setParticleState(int frame, int column, const Vec3& position, const float orientation[4], const Vec3& velocity,
                          const Vec3& angularVelocity);

private:
    explicit FrameStore(int particleCount);
    bool appendBlock();
    std::size_t blockBytes() const;

    int particleCount_;
    StableArray<FrameArrays, kReservedFrames> frames_;
};

// Replaces the current store with a new one for n particles and returns it
// (null when memory is exhausted; the old store is gone either way).
FrameStore* createFrameStore(int particleCount);

extern FrameStore* g_frameStore;
