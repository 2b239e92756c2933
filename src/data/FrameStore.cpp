#include "data/FrameStore.h"

#include "data/FrameCache.h"
#include "data/FrameSource.h"
#include "data/ZeroedMemory.h"

#include <algorithm>
#include <cstring>

FrameStore* g_frameStore = nullptr;

namespace {
std::unique_ptr<FrameStore> currentStore;

// Copies `count` items of `width` floats from one layout to another.
void copyFloats(const float* from, float* to, std::size_t count, std::size_t width)
{
    std::memcpy(to, from, count * width * sizeof(float));
}

// Blocks of a streaming store: a read-ahead spare and two frames at least (one
// shown, one being read or kept for a step back); more than a few thousand
// resident frames buy nothing but longer searches for a block to reuse.
constexpr std::uint64_t kLeastBlocks = 3;
constexpr std::uint64_t kMostBlocks = 4096;
}  // namespace

// The 16 floats of every particle, then the flags.
void clearFrame(const FrameArrays& a)
{
    const std::size_t n = a.capacity == 0 ? 1 : a.capacity;
    const std::size_t floats = n * FrameStore::kFloatsPerParticle * sizeof(float);
    // A block with present flags may hold few of its particles: its pages go
    // back rather than being written with zeros.
    if (a.present)
        zeroAgain(a.positions, floats + n);
    else
        std::memset(static_cast<void*>(a.positions), 0, floats);
}

FrameArrays blockArrays(float* block, std::size_t capacity, bool presence)
{
    const std::size_t n = capacity;
    FrameArrays a;
    a.positions = reinterpret_cast<Vec3*>(block);
    a.orientations = block + 3 * n;
    a.velocities = reinterpret_cast<Vec3*>(block + 7 * n);
    a.angularVelocities = reinterpret_cast<Vec3*>(block + 10 * n);
    a.normals = reinterpret_cast<Vec3*>(block + 13 * n);
    a.present =
        presence ? reinterpret_cast<std::uint8_t*>(block + FrameStore::kFloatsPerParticle * (n == 0 ? 1 : n)) : nullptr;
    a.capacity = capacity;
    return a;
}

FrameStore* createFrameStore(int particleCount, bool presence)
{
    currentStore.reset();
    g_frameStore = nullptr;
    currentStore = FrameStore::create(particleCount, presence);
    g_frameStore = currentStore.get();
    return g_frameStore;
}

std::unique_ptr<FrameStore> FrameStore::create(int particleCount, bool presence)
{
    std::unique_ptr<FrameStore> store(new FrameStore(particleCount < 0 ? 0 : particleCount, presence));
    if (!store->appendBlock())
        return nullptr;
    return store;
}

FrameStore::FrameStore(int particleCount, bool presence)
    : particleCount_(particleCount), capacity_(static_cast<std::size_t>(particleCount)), presence_(presence)
{
}

std::size_t FrameStore::blockBytes(std::size_t capacity) const
{
    std::size_t n = capacity == 0 ? 1 : capacity;
    return n * kFloatsPerParticle * sizeof(float) + (presence_ ? n : 0);
}

FrameStore::~FrameStore()
{
    if (ownedCache_) {
        const std::vector<FrameArrays> blocks = ownedCache_->blocks();
        ownedCache_.reset();
        for (const FrameArrays& a : blocks)
            freeBlock(a);
        return;
    }
    for (std::size_t f = 0; f < frames_.size(); ++f)
        freeBlock(frames_[f]);
}

int FrameStore::frameCount() const
{
    if (FrameCache* cache = streaming())
        return cache->frameCount();
    return static_cast<int>(frames_.size());
}

bool FrameStore::allocateBlock(std::size_t capacity, FrameArrays& a) const
{
    auto* block = static_cast<float*>(allocateZeroed(blockBytes(capacity)));
    if (!block)
        return false;
    a = blockArrays(block, capacity, presence_);
    return true;
}

void FrameStore::freeBlock(const FrameArrays& a) const
{
    freeZeroed(reinterpret_cast<float*>(a.positions), blockBytes(a.capacity));
}

bool FrameStore::appendBlock()
{
    FrameArrays a;
    if (!allocateBlock(capacity_, a))
        return false;
    if (!frames_.push_back(a)) {
        freeBlock(a);
        return false;
    }
    return true;
}

FrameArrays FrameStore::arrays(int frame) const
{
    if (FrameCache* cache = streaming())
        return cache->arrays(frame);
    if (frame < 0 || frame >= frameCount())
        frame = 0;
    return frames_[static_cast<std::size_t>(frame)];
}

bool FrameStore::present(int particle, int frame) const
{
    if (particle < 0 || particle >= particleCount() || frame < 0 || frame >= frameCount())
        return false;
    const FrameArrays a = arrays(frame);
    return !a.present || a.present[particle] != 0;
}

bool FrameStore::addFrame(int frame)
{
    if (frame < frameCount())
        return true;
    if (FrameCache* cache = streaming())
        return cache->claim(frame);
    while (frameCount() <= frame) {
        if (overBudget())
            return startStreaming(frames_.size(), frames_.size(), kMostBlocks) && streaming()->claim(frame);
        if (!appendBlock())
            return false;
    }
    return true;
}

bool FrameStore::setParticleState(int frame, int column, const Vec3& position, const float orientation[4],
                                  const Vec3& velocity, const Vec3& angularVelocity)
{
    if (frame < 0 || column < 0 || column >= particleCount() || !addFrame(frame))
        return false;
    FrameArrays a = arrays(frame);
    a.positions[column] = position;
    std::memcpy(a.orientations + 4 * column, orientation, 4 * sizeof(float));
    a.velocities[column] = velocity;
    a.angularVelocities[column] = angularVelocity;
    return true;
}

// Copies the block into one of `capacity` particles: every particle both
// have room for. False (the block unchanged) when memory runs out.
bool FrameStore::moveBlock(FrameArrays& block, std::size_t capacity) const
{
    FrameArrays a;
    if (!allocateBlock(capacity, a))
        return false;
    const std::size_t n = std::min(block.capacity, capacity);
    // Only the particles in the frame: an absent one is zero in both blocks,
    // and its pages in the new block are never touched (a run whose particles
    // keep changing then costs memory for the particles each frame holds).
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first;
        if (presence_) {
            while (first < n && !block.present[first])
                ++first;
            end = first;
            while (end < n && block.present[end])
                ++end;
        } else {
            end = n;
        }
        const std::size_t count = end - first;
        copyFloats(&block.positions[first].x, &a.positions[first].x, count, 3);
        copyFloats(block.orientations + 4 * first, a.orientations + 4 * first, count, 4);
        copyFloats(&block.velocities[first].x, &a.velocities[first].x, count, 3);
        copyFloats(&block.angularVelocities[first].x, &a.angularVelocities[first].x, count, 3);
        copyFloats(&block.normals[first].x, &a.normals[first].x, count, 3);
        if (presence_)
            std::memset(a.present + first, 1, count);
        first = end;
    }
    freeBlock(block);
    block = a;
    return true;
}

// Frame by frame, so a failure leaves every frame whole in its own layout.
bool FrameStore::moveFrames(std::size_t capacity)
{
    for (std::size_t f = 0; f < frames_.size(); ++f)
        if (frames_[f].capacity != capacity && !moveBlock(frames_[f], capacity))
            return false;
    return true;
}

bool FrameStore::grow(int particleCount)
{
    const std::size_t wanted = static_cast<std::size_t>(std::max(particleCount, 0));
    if (wanted > capacity_) {
        const std::size_t capacity = std::max(wanted, 2 * capacity_);
        // Frames moved to the larger blocks could pass the budget: stream first.
        if (source_ && !streaming() && frames_.size() * blockBytes(capacity) > budget_ &&
            !startStreaming(frames_.size(), frames_.size(), kMostBlocks))
            return false;
        if (streaming() ? !growCache(wanted) : !moveFrames(capacity))
            return false;
        if (!streaming())
            capacity_ = capacity;
    }
    if (particleCount > this->particleCount())
        particleCount_.store(particleCount, std::memory_order_release);
    return true;
}

// The cache's blocks take the larger size, as many of them as the budget
// holds; growth beyond three blocks of the budget is refused.
bool FrameStore::growCache(std::size_t wanted)
{
    if (leastStreamingBudget(static_cast<int>(wanted), presence_) > budget_)
        return false;
    const std::size_t capacity = std::min(2 * capacity_, mostStreamingCapacity());
    const std::size_t target = std::max(wanted, capacity);
    FrameCache* cache = streaming();
    const std::uint64_t fit = std::clamp(cacheBlocks(target), kLeastBlocks, kMostBlocks);
    const std::size_t blocks = std::min(cache->blocks().size(), static_cast<std::size_t>(fit));
    const bool grown = cache->resize(
        blocks, [&](FrameArrays& a) { return moveBlock(a, target); }, [&](const FrameArrays& a) { freeBlock(a); });
    if (grown)
        capacity_ = target;
    return grown;
}

void FrameStore::shrinkToFit()
{
    const std::size_t n = static_cast<std::size_t>(particleCount());
    // Room of an eighth or less is not worth copying every frame again; a
    // streamed run's blocks keep their room.
    if (!streaming() && n + n / 8 < capacity_ && moveFrames(n))
        capacity_ = n;
}

void FrameStore::allowStreaming(std::uint64_t budget, DataLock& lock, std::unique_ptr<FrameSource> source)
{
    budget_ = budget;
    lock_ = &lock;
    source_ = std::move(source);
}

// The cache's blocks of this capacity: what the budget holds but one, which
// a pass over many frames reads into (FramePass), when it holds more than
// the least the cache works with.
std::uint64_t FrameStore::cacheBlocks(std::size_t capacity) const
{
    const std::uint64_t fit = budget_ / blockBytes(capacity);
    return fit > kLeastBlocks ? fit - 1 : fit;
}

std::uint64_t FrameStore::leastStreamingBudget(int particleCount, bool presence)
{
    const std::uint64_t n = static_cast<std::uint64_t>(std::max(particleCount, 1));
    return kLeastBlocks * n * (kFloatsPerParticle * sizeof(float) + (presence ? 1 : 0));
}

// The most particles a block can have room for, three of them in the budget.
std::size_t FrameStore::mostStreamingCapacity() const
{
    return static_cast<std::size_t>(budget_ / kLeastBlocks / (blockBytes(2) - blockBytes(1)));
}

bool FrameStore::overBudget() const
{
    return source_ && (static_cast<std::uint64_t>(frames_.size()) + 1) * blockBytes(capacity_) > budget_;
}

// The newest of the frames in memory (at most `kept`) stay in their blocks as
// the first resident frames; the others are given back. Under the data lock
// (the load holds it).
bool FrameStore::startStreaming(std::size_t frames, std::size_t kept, std::uint64_t mostBlocks)
{
    // The room a growing run reserved shrinks to what three blocks of the
    // budget hold.
    const std::size_t room = mostStreamingCapacity();
    if (capacity_ > room) {
        if (room < static_cast<std::size_t>(particleCount()) || !moveFrames(room))
            return false;
        capacity_ = room;
    }
    const std::uint64_t fit = std::min(cacheBlocks(capacity_), mostBlocks);
    const std::size_t blocks = static_cast<std::size_t>(std::max(fit, kLeastBlocks));
    const std::size_t held = frames_.size();
    kept = std::min({kept, held, blocks - 1});
    std::vector<FrameArrays> list;
    for (std::size_t f = held - kept; f < held; ++f)
        list.push_back(frames_[f]);
    while (list.size() < blocks) {
        FrameArrays a;
        if (!allocateBlock(capacity_, a)) {
            for (std::size_t b = kept; b < list.size(); ++b)
                freeBlock(list[b]);
            return false;
        }
        list.push_back(a);
    }
    ownedCache_ = std::make_unique<FrameCache>(list, static_cast<int>(frames), static_cast<int>(kept), *lock_);
    ownedCache_->setSource(std::move(source_));
    cache_.store(ownedCache_.get(), std::memory_order_release);
    for (std::size_t f = 0; f < held - kept; ++f)
        freeBlock(frames_[f]);
    frames_.clear();
    return true;
}

bool FrameStore::streamAll(int frames)
{
    // A run that fits needs a block per frame and the spare, no more.
    return source_ && !streaming() && frames > 0 &&
        startStreaming(static_cast<std::size_t>(frames), 0, std::min<std::uint64_t>(frames + 1, kMostBlocks));
}

void FrameStore::stopReadingAhead()
{
    if (FrameCache* cache = streaming())
        cache->stopReadingAhead();
}

void FrameStore::limitReadingAhead(int first, int end)
{
    if (FrameCache* cache = streaming())
        cache->limitReadingAhead(first, end);
}

void FrameStore::setPlayhead(int frame, int direction)
{
    if (FrameCache* cache = streaming())
        cache->setPlayhead(frame, direction);
}
