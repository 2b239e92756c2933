#include "FrameStore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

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

namespace {
// Blocks this large are mapped directly, starting on a huge-page boundary:
// fresh pages are zero, and huge pages spare the load one page fault per
// 4 KiB of frame data.
constexpr std::size_t kMappedBlock = 1 << 20;
constexpr std::size_t kHugePage = 2 << 20;

std::size_t mappedLength(std::size_t bytes)
{
    return (bytes + 4095) & ~std::size_t(4095);
}

float* allocateBlock(std::size_t bytes)
{
    if (bytes < kMappedBlock)
        return static_cast<float*>(std::calloc(bytes, 1));
    std::size_t length = mappedLength(bytes);
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(raw);
    auto aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    // Give back the slack before and after the aligned block.
    if (aligned > start)
        munmap(raw, aligned - start);
    std::size_t tail = start + length + kHugePage - (aligned + length);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<float*>(aligned);
}

void freeBlock(float* block, std::size_t bytes)
{
    if (bytes < kMappedBlock)
        std::free(block);
    else
        munmap(block, mappedLength(bytes));
}
}

std::size_t FrameStore::blockBytes() const
{
    std::size_t n = static_cast<std::size_t>(particleCount_);
    return (n == 0 ? 1 : n) * kFloatsPerParticle * sizeof(float);
}

FrameStore::~FrameStore()
{
    for (std::size_t f = 0; f < frames_.size(); ++f)
        freeBlock(reinterpret_cast<float*>(frames_[f].positions), blockBytes());
}

bool FrameStore::appendBlock()
{
    std::size_t n = static_cast<std::size_t>(particleCount_);
    float* block = allocateBlock(blockBytes());
    if (!block)
        return false;
    FrameArrays a;
    a.positions = reinterpret_cast<Vec3*>(block);
    a.orientations = block + 3 * n;
    a.velocities = reinterpret_cast<Vec3*>(block + 7 * n);
    a.angularVelocities = reinterpret_cast<Vec3*>(block + 10 * n);
    a.normals = reinterpret_cast<Vec3*>(block + 13 * n);
    if (!frames_.push_back(a)) {
        freeBlock(block, blockBytes());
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
