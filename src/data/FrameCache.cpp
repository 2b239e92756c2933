#include "data/FrameCache.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace {
// Frames read ahead of the playhead, at most; never more than half the cache,
// so that frames just shown stay for a step back.
constexpr int kReadAhead = 8;

int atomicLoad(int& value)
{
    return std::atomic_ref<int>(value).load(std::memory_order_acquire);
}

void atomicStore(int& value, int v)
{
    std::atomic_ref<int>(value).store(v, std::memory_order_release);
}

// The block's whole extent: the 16 floats of every particle, then the flags.
void zeroBlock(const FrameArrays& a)
{
    const std::size_t n = a.capacity == 0 ? 1 : a.capacity;
    std::memset(static_cast<void*>(a.positions), 0, n * FrameStore::kFloatsPerParticle * sizeof(float));
    if (a.present)
        std::memset(a.present, 0, n);
}
}  // namespace

FrameCache::FrameCache(std::vector<FrameArrays> blocks, int particles, int frames, int kept, DataLock& lock)
    : blocks_(std::move(blocks)), particles_(particles), dataLock_(lock),
      used_(new std::atomic<std::uint64_t>[blocks_.size()]), frameOf_(blocks_.size(), -1), busy_(blocks_.size(), 0),
      turned_(blocks_.size(), 0), spare_(static_cast<int>(blocks_.size()) - 1)
{
    for (std::size_t b = 0; b < blocks_.size(); ++b)
        used_[b].store(0, std::memory_order_relaxed);
    for (int f = 0; f < frames; ++f)
        slotOf_.push_back(-1);
    for (int k = 0; k < kept; ++k)
        place(frames - kept + k, k, false);
}

FrameCache::~FrameCache()
{
    stopReadingAhead();
}

void FrameCache::stopReadingAhead()
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (reader_.joinable())
        reader_.join();
}

int FrameCache::residentBlock(int frame)
{
    return atomicLoad(slotRef(frame));
}

FrameArrays FrameCache::arrays(int frame)
{
    if (frame < 0 || frame >= frameCount())
        frame = 0;
    if (frameCount() == 0)
        return blocks_[0];
    const int b = residentBlock(frame);
    if (b >= 0) {
        touch(b);
        return blocks_[static_cast<std::size_t>(b)];
    }
    return readMissing(frame);
}

FrameArrays FrameCache::readMissing(int frame)
{
    std::unique_lock<std::mutex> hold(mutex_);
    int b = residentBlock(frame);
    if (b >= 0)
        return blocks_[static_cast<std::size_t>(b)];
    if (!failure_.empty() || !source_)
        return blank();
    b = victim(frame);
    if (b < 0)
        return blank();
    release(b);
    busy_[static_cast<std::size_t>(b)] = 1;
    FrameSource* source = source_.get();
    hold.unlock();
    std::string error;
    bool ok;
    {
        std::lock_guard<std::mutex> reading(readMutex_);
        ok = source->read(frame, blocks_[static_cast<std::size_t>(b)], error);
    }
    hold.lock();
    busy_[static_cast<std::size_t>(b)] = 0;
    if (!ok) {
        fail(error);
        return blank();
    }
    framesRead_.fetch_add(1, std::memory_order_relaxed);
    place(frame, b, true);
    return blocks_[static_cast<std::size_t>(b)];
}

bool FrameCache::nearPlayhead(int frame) const
{
    const int step = direction_ == 0 ? 1 : direction_;
    const int ahead = (frame - playhead_) * step;
    return ahead >= 0 && ahead <= std::min(kReadAhead, capacity() / 2);
}

// A free block first, else the least recently used frame, outside the
// playhead's window when there is one; never the load's frame, a block being
// read, the spare, or `frame` itself.
int FrameCache::victim(int frame) const
{
    const int b = chooseVictim(frame, true);
    return b >= 0 ? b : chooseVictim(frame, false);
}

int FrameCache::chooseVictim(int frame, bool spareWindow) const
{
    int best = -1;
    std::uint64_t oldest = 0;
    for (int b = 0; b < static_cast<int>(blocks_.size()); ++b) {
        const int f = frameOf_[static_cast<std::size_t>(b)];
        if (b == spare_ || busy_[static_cast<std::size_t>(b)] || (f >= 0 && (f == loading_ || f == frame)))
            continue;
        if (f < 0)
            return b;
        if (spareWindow && nearPlayhead(f))
            continue;
        const std::uint64_t used = used_[b].load(std::memory_order_relaxed);
        if (best < 0 || used < oldest) {
            best = b;
            oldest = used;
        }
    }
    return best;
}

void FrameCache::release(int block)
{
    int& f = frameOf_[static_cast<std::size_t>(block)];
    if (f >= 0)
        atomicStore(slotRef(f), -1);
    f = -1;
}

void FrameCache::place(int frame, int block, bool turned)
{
    frameOf_[static_cast<std::size_t>(block)] = frame;
    turned_[static_cast<std::size_t>(block)] = turned ? 1 : 0;
    used_[block].store(tick_.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    atomicStore(slotRef(frame), block);
}

bool FrameCache::claim(int frame)
{
    std::lock_guard<std::mutex> hold(mutex_);
    while (frameCount() <= frame)
        if (!slotOf_.push_back(-1))
            return false;
    if (residentBlock(frame) >= 0)
        return true;
    loading_ = -1;
    const int b = victim(frame);
    if (b < 0)
        return false;
    release(b);
    zeroBlock(blocks_[static_cast<std::size_t>(b)]);
    place(frame, b, false);
    loading_ = frame;
    return true;
}

void FrameCache::setSource(std::unique_ptr<FrameSource> source)
{
    {
        std::lock_guard<std::mutex> reading(readMutex_);
        std::lock_guard<std::mutex> hold(mutex_);
        source_ = std::move(source);
        if (!source_ || reader_.joinable() || stop_)
            return;
    }
    reader_ = std::thread([this] { readAhead(); });
}

void FrameCache::setPlayhead(int frame, int direction)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (frame == playhead_ && direction == direction_)
            return;
        playhead_ = frame;
        direction_ = direction;
        tick_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.notify_all();
}

void FrameCache::turnLoadedFrames(const std::function<void(int, const FrameArrays&)>& turn)
{
    std::lock_guard<std::mutex> hold(mutex_);
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        if (frameOf_[b] < 0 || turned_[b])
            continue;
        turn(frameOf_[b], blocks_[b]);
        turned_[b] = 1;
    }
}

std::string FrameCache::failure() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return failure_;
}

void FrameCache::fail(const std::string& error)
{
    if (failure_.empty())
        failure_ = error.empty() ? "A frame could not be read back from the file" : error;
}

// Zero everywhere and absent from the frame: nothing is drawn of it.
FrameArrays FrameCache::blank()
{
    const std::size_t n = static_cast<std::size_t>(std::max(particles_, 1));
    if (!blankMemory_.data())
        blankMemory_ = ZeroedArray<float>(n * FrameStore::kFloatsPerParticle + (n + 3) / 4);
    float* block = blankMemory_.data();
    if (!block)
        return blocks_[0];
    return blockArrays(block, n, true);
}

bool FrameCache::resident(int frame, FrameArrays& arrays)
{
    if (frame < 0 || frame >= frameCount())
        return false;
    const int b = residentBlock(frame);
    if (b < 0)
        return false;
    arrays = blocks_[static_cast<std::size_t>(b)];
    return true;
}

std::unique_ptr<FrameSource> FrameCache::anotherSource() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return source_ ? source_->another() : nullptr;
}

// The playhead first, then the frames ahead of it; -1 when all are resident.
int FrameCache::wantedFrame()
{
    if (stop_ || !failure_.empty() || !source_)
        return -1;
    const int step = direction_ == 0 ? 1 : direction_;
    const int depth = std::min(kReadAhead, capacity() / 2);
    for (int k = 0; k <= depth; ++k) {
        const int f = playhead_ + k * step;
        if (f < 0 || f >= frameCount())
            break;
        if (f != loading_ && residentBlock(f) < 0)
            return f;
    }
    return -1;
}

void FrameCache::readAhead()
{
    std::unique_ptr<FrameSource> source;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        source = source_->another();
    }
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        wake_.wait(hold, [this] { return stop_ || wantedFrame() >= 0; });
        if (stop_)
            return;
        const int frame = wantedFrame();
        const FrameArrays into = blocks_[static_cast<std::size_t>(spare_)];
        hold.unlock();
        std::string error;
        const bool ok = source && source->read(frame, into, error);
        if (ok && !install(frame))
            return;
        hold.lock();
        if (!ok)
            fail(source ? error : "Cannot open the file again to read ahead");
    }
}

// Swaps the spare in under the data lock, which every reader of a frame's
// arrays holds; false when the cache is being closed meanwhile.
bool FrameCache::install(int frame)
{
    while (!dataLock_.try_lock_for(std::chrono::milliseconds(20))) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (stop_)
            return false;
    }
    std::lock_guard<DataLock> data(dataLock_, std::adopt_lock);
    std::lock_guard<std::mutex> hold(mutex_);
    framesRead_.fetch_add(1, std::memory_order_relaxed);
    if (residentBlock(frame) >= 0)
        return true;
    const int b = victim(frame);
    if (b < 0)
        return true;
    release(b);
    const int filled = spare_;
    spare_ = b;
    place(frame, filled, true);
    return true;
}
