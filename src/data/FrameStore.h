#pragma once

#include "data/StableArray.h"
#include "data/Vec3.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class DataLock;
class FrameCache;
class FrameSource;

// Pointers into one frame's single allocation. Orientations are four floats
// per particle: angle in degrees, then the unit axis.
struct FrameArrays {
    Vec3* positions = nullptr;
    float* orientations = nullptr;
    Vec3* velocities = nullptr;
    Vec3* angularVelocities = nullptr;
    Vec3* normals = nullptr;
    // One byte per particle, 1 when the particle is in this frame; null when
    // every particle is in every frame (runs whose particles never change).
    std::uint8_t* present = nullptr;
    // Particles the block has room for.
    std::size_t capacity = 0;
};

// Zeroes the block's whole extent (every particle it has room for, and the
// flags): no particle present.
void clearFrame(const FrameArrays& a);

// The arrays of a block of `capacity` particles at `block`: 16 floats a
// particle, then with `presence` a flag byte each (room for one at least).
FrameArrays blockArrays(float* block, std::size_t capacity, bool presence);

// Per-frame state of a set of particles. Every frame is one zero-filled
// block; blocks never move while the interface may read them without the
// lock, so the interface thread may read any frame below frameCount() while
// a worker appends more. Only a run whose particles come and go grows its
// particle count, under the data lock.
//
// A store allowed to stream turns, once its frames would exceed the budget,
// into a bounded cache of resident frames read back from the file on demand
// (see FrameCache for when a frame's arrays stay valid then).
class FrameStore {
public:
    // Floats per particle in one frame block: 3 + 4 + 3 + 3 state, 3 normal.
    static constexpr std::size_t kFloatsPerParticle = 16;
    static constexpr std::size_t kReservedFrames = 128;

    // Null when frame 0 cannot be allocated. With `presence`, every frame
    // keeps a present flag per particle, all clear in a new frame.
    static std::unique_ptr<FrameStore> create(int particleCount, bool presence = false);

    ~FrameStore();
    FrameStore(const FrameStore&) = delete;
    FrameStore& operator=(const FrameStore&) = delete;

    int particleCount() const { return particleCount_.load(std::memory_order_acquire); }
    int frameCount() const;
    bool hasPresence() const { return presence_; }

    // The arrays of frame `frame`, or of frame 0 for an index out of range.
    FrameArrays arrays(int frame) const;
    // Whether the particle is in the frame; false out of range.
    bool present(int particle, int frame) const;

    // Appends zero-filled blocks until `frame` exists. False when memory runs out.
    bool addFrame(int frame);
    // Appends zero-filled blocks until `frame` exists, then writes the
    // particle's column. False (nothing written) when memory runs out.
    bool setParticleState(int frame, int column, const Vec3& position, const float orientation[4], const Vec3& velocity,
                          const Vec3& angularVelocity);

    // Grows the particle count (under the data lock); the new particles are
    // zero and absent in every frame. Room doubles at a time, so a run that
    // keeps inserting copies its frames only a few times; a streamed run's
    // resident frames move to larger blocks, fewer of them. False when memory
    // runs out or a streamed run's budget cannot hold three frames (the
    // store is unchanged then, or each frame whole).
    bool grow(int particleCount);
    // Gives back the room grow() reserved beyond the particle count.
    void shrinkToFit();

    // Bytes of one frame's block.
    std::size_t frameBytes() const { return blockBytes(capacity_); }
    // Set by the load before its first frame: once the frames would take
    // more than `budget` bytes, the store keeps only as many as fit and
    // reads the others from `source` (whose threads store under `lock`).
    void allowStreaming(std::uint64_t budget, DataLock& lock, std::unique_ptr<FrameSource> source);
    // After allowStreaming, for a run opened from its kept index: `frames`
    // frames, none in memory yet, each read from the source when asked for.
    // Under the data lock; false when memory runs out.
    bool streamAll(int frames);
    // Null while every frame is in memory.
    FrameCache* streaming() const { return cache_.load(std::memory_order_acquire); }
    // The frame shown and the playing direction, for reading ahead.
    void setPlayhead(int frame, int direction);
    // Frames [first, end) only are read ahead.
    void limitReadingAhead(int first, int end);
    // Before the data lock goes: frames are then read only when asked for.
    void stopReadingAhead();
    // The least budget a store of this many particles can stream with
    // (with `presence`, each with its present flag).
    static std::uint64_t leastStreamingBudget(int particleCount, bool presence = false);

private:
    FrameStore(int particleCount, bool presence);
    bool appendBlock();
    std::size_t blockBytes(std::size_t capacity) const;
    bool allocateBlock(std::size_t capacity, FrameArrays& a) const;
    void freeBlock(const FrameArrays& a) const;
    bool moveBlock(FrameArrays& block, std::size_t capacity) const;
    bool moveFrames(std::size_t capacity);
    bool growCache(std::size_t wanted);
    bool overBudget() const;
    std::size_t mostStreamingCapacity() const;
    bool startStreaming(std::size_t frames, std::size_t kept, std::uint64_t mostBlocks);
    std::uint64_t cacheBlocks(std::size_t capacity) const;

    std::atomic<int> particleCount_;
    std::size_t capacity_;
    bool presence_;
    StableArray<FrameArrays, kReservedFrames> frames_;
    std::uint64_t budget_ = 0;
    DataLock* lock_ = nullptr;
    std::unique_ptr<FrameSource> source_;
    std::unique_ptr<FrameCache> ownedCache_;
    std::atomic<FrameCache*> cache_{nullptr};
};

// Replaces the current store with a new one for n particles and returns it
// (null when memory is exhausted; the old store is gone either way).
FrameStore* createFrameStore(int particleCount, bool presence = false);

extern FrameStore* g_frameStore;
