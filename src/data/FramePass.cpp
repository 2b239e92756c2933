/*
 * Walks a list of frames and hands each one's arrays to a callback, on the calling thread or on a
 * worker. Frames in memory are visited under one hold of the data lock; for a streamed run the
 * lock is taken anew for each frame, and a frame the cache lacks is read outside it into a private
 * block. Each walk ends in finish(), which stores the outcome before it raises the flag that
 * readers wait for.
 */
#include "data/FramePass.h"

#include "data/FrameCache.h"
#include "data/ParticleSystem.h"
#include "data/ZeroedMemory.h"

#include <algorithm>

FramePass::FramePass(const ParticleSystem& system, std::vector<int> frames, Visit visit)
    : system_(system), frames_(std::move(frames)), visit_(std::move(visit))
{
    const int count = system.frameCount();
    // Checked against the frame count at construction; order and repeated frames are kept.
    std::erase_if(frames_, [count](int f) { return f < 0 || f >= count; });
}

FramePass::~FramePass()
{
    // The worker uses this object's members, so it must have ended before they are destroyed.
    requestCancel();
    if (worker_.joinable())
        worker_.join();
}

bool FramePass::streamed(const ParticleSystem& system)
{
    const FrameStore* store = system.frameStore();
    return store && store->streaming();
}

void FramePass::run()
{
    if (streamed(system_))
        walkStreamed();
    else
        walkInMemory();
}

void FramePass::start()
{
    worker_ = std::thread([this] { run(); });
}

bool FramePass::cancelled() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return cancelled_;
}

std::string FramePass::failure() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return failure_;
}

void FramePass::finish(std::string failure, bool cancelled)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        failure_ = std::move(failure);
        cancelled_ = cancelled;
    }
    // Set last, with release order: whoever sees it through finished() also sees what the visits
    // wrote.
    finished_.store(true, std::memory_order_release);
}

void FramePass::walkInMemory()
{
    {
        std::lock_guard<DataLock> hold(system_.dataLock());
        const FrameStore* store = system_.frameStore();
        for (int frame : frames_) {
            visit_(frame, store->arrays(frame));
            done_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    finish({}, false);
}

// A frame the cache holds is visited where it lies: the data lock keeps it
// there meanwhile.
bool FramePass::visitResident(int frame, const FrameCache* cache, bool& replaced)
{
    std::lock_guard<DataLock> hold(system_.dataLock());
    const FrameStore* store = system_.frameStore();
    FrameCache* now = store ? store->streaming() : nullptr;
    // The caller's `cache` is not null, so a store that is gone or no longer streams counts as
    // replaced, and `now` is not null below.
    replaced = now != cache;
    FrameArrays arrays;
    if (replaced || !now->resident(frame, arrays))
        return false;
    visit_(frame, arrays);
    return true;
}

// The others are read into a block of the cache's shape, one at a time. The
// cache is only looked at under the data lock, whoever replaces the run.
void FramePass::walkStreamed()
{
    FrameCache* cache = nullptr;
    FrameArrays shape;
    std::unique_ptr<FrameSource> source;
    {
        std::lock_guard<DataLock> hold(system_.dataLock());
        cache = system_.frameStore() ? system_.frameStore()->streaming() : nullptr;
        if (!cache)
            return finish("The run was replaced meanwhile", false);
        shape = cache->blocks().front();
        source = cache->anotherSource();
    }
    const std::size_t n = std::max<std::size_t>(shape.capacity, 1);
    ZeroedArray<float> memory;
    for (int frame : frames_) {
        // Looked at between frames only: a read or visit under way completes first.
        if (cancel_.load(std::memory_order_relaxed))
            return finish({}, true);
        bool replaced = false;
        if (!visitResident(frame, cache, replaced)) {
            if (replaced)
                return finish("The run was replaced meanwhile", false);
            // Allocated at the first frame that is not resident, then reused. The flags' bytes are
            // rounded up to whole floats: 5 particles take 80 floats and 2 more.
            if (!memory.data())
                memory = ZeroedArray<float>(n * FrameStore::kFloatsPerParticle + (n + 3) / 4);
            if (!memory.data() || !source)
                return finish(
                    memory.data() ? "The run's file cannot be read again" : "Not enough memory to read a frame", false);
            const FrameArrays block = blockArrays(memory.data(), shape.capacity, shape.present != nullptr);
            std::string error;
            if (!source->read(frame, block, error))
                return finish(error.empty() ? "Frame " + std::to_string(frame + 1) + " could not be read" : error,
                              false);
            // No data lock is needed here, as the block belongs to this walk; the next frame read
            // overwrites it.
            visit_(frame, block);
        }
        done_.fetch_add(1, std::memory_order_relaxed);
    }
    finish({}, false);
}
