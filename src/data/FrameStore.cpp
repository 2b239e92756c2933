#include "FrameStore.h"

#include <cstdlib>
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

FrameStore::~FrameStore()
{
    for (std::size_t f = 0; f < frames_.size(); ++f)
        std::free(frames_[f].positions);
}

bool FrameStore::appendBlock()
{
    std::size_t n = static_cast<std::size_t>(particleCount_);
    // calloc: large blocks come as fresh zero pages, so zeroing costs nothing.
    auto* block = static_cast<float*>(std::calloc(n == 0 ? 1 : n * kFloatsPerParticle, sizeof(float)));
    if (!block)
        return false;
    FrameArrays a;
    a.positions = reinterpret_cast<Vec3*>(block);
    a.orientations = block + 3 * n;
    a.velocities = reinterpret_cast<Vec3*>(block + 7 * n);
    a.angularVelocities = reinterpret_cast<Vec3*>(block + 10 * n);
    a.normals = reinterpret_cast<Vec3*>(block + 13 * n);
    if (!frames_.push_back(a)) {
        std::free(block);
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
