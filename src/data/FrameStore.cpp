#include "data/FrameStore.h"

#include "data/ZeroedMemory.h"

#include <cstring>

FrameStore* g_frameStore = nullptr;

namespace {
std::unique_ptr<FrameStore> currentStore;
}

FrameStore* createFrameStore(int particleCount)
{
    currentStore.reset();
    g_frameStore = nullptr;
    currentStore = FrameStore::create(particleCount);
    g_frameStore = currentStore.get();
    return g_frameStore;
}

std::unique_ptr<FrameStore> FrameStore::create(int particleCount)
{
    std::unique_ptr<FrameStore> store(new FrameStore(particleCount < 0 ? 0 : particleCount));
    if (!store->appendBlock())
        return nullptr;
    return store;
}

FrameStore::FrameStore(int particleCount) : particleCount_(particleCount) {}

std::size_t FrameStore::blockBytes() const
{
    std::size_t n = static_cast<std::size_t>(particleCount_);
    return (n == 0 ? 1 : n) * kFloatsPerParticle * sizeof(float);
}

FrameStore::~FrameStore()
{
    for (std::size_t f = 0; f < frames_.size(); ++f)
        freeZeroed(reinterpret_cast<float*>(frames_[f].positions), blockBytes());
}

bool FrameStore::appendBlock()
{
    std::size_t n = static_cast<std::size_t>(particleCount_);
    auto* block = static_cast<float*>(allocateZeroed(blockBytes()));
    if (!block)
        return false;
    FrameArrays a;
    a.positions = reinterpret_cast<Vec3*>(block);
    a.orientations = block + 3 * n;
    a.velocities = reinterpret_cast<Vec3*>(block + 7 * n);
    a.angularVelocities = reinterpret_cast<Vec3*>(block + 10 * n);
    a.normals = reinterpret_cast<Vec3*>(block + 13 * n);
    if (!frames_.push_back(a)) {
        freeZeroed(block, blockBytes());
        return false;
    }
    return true;
}

FrameArrays FrameStore::arrays(int frame) const
{
    if (frame < 0 || frame >= frameCount())
        frame = 0;
    return frames_[static_cast<std::size_t>(frame)];
}

bool FrameStore::setParticleState(int frame, int column, const Vec3& position, const float orientation[4],
                                  const Vec3& velocity, const Vec3& angularVelocity)
{
    if (frame < 0 || column < 0 || column >= particleCount_)
        return false;
    while (frameCount() <= frame)
        if (!appendBlock())
            return false;
    FrameArrays a = frames_[static_cast<std::size_t>(frame)];
    a.positions[column] = position;
    std::memcpy(a.orientations + 4 * column, orientation, 4 * sizeof(float));
    a.velocities[column] = velocity;
    a.angularVelocities[column] = angularVelocity;
    return true;
}
