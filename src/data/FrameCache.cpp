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
}  // namespace

FrameCache::FrameCache(std::vector<FrameArrays> blocks, int frames, int kept, DataLock& lock)
    : blocks_(std::move(blocks)), dataLock_(lock), used_(new std::atomic<std::uint64_t>[blocks_.size()]),
      frameOf_(blocks_.size(), -1), busy_(blocks_.size(), 0), turned_(blocks_.size(), 0),
      spare_(static_cast<int>(blocks_.size()) - 1)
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
    idle_.notify_all();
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
    if (aheadFrame_ == frame) {
        // Half read already: wait for the read-ahead rather than start over,
        // and place its spare here, as the caller holds the data lock.
        idle_.wait(hold, [&] { return stop_ || aheadFrame_ != frame || aheadRead_; });
        takeSpare(frame);
        b = residentBlock(frame);
        if (b >= 0)
            return blocks_[static_cast<std::size_t>(b)];
        if (stop_ || !failure_.empty())
            return blank();
    }
    b = victim(frame);
    if (b < 0)
        return blank();
    release(b);
    busy_[static_cast<std::size_t>(b)] = 1;
    asked_ = frame;
    FrameSource* source = source_.get();
    hold.unlock();
    std::string error;
    bool ok;
    {
        std::lock_guard<std::mutex> reading(readMutex_);
        ok = timedRead(*source, frame, blocks_[static_cast<std::size_t>(b)], error);
    }
    hold.lock();
    busy_[static_cast<std::size_t>(b)] = 0;
    idle_.notify_all();
    asked_ = -1;
    wake_.notify_all();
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
    clearFrame(blocks_[static_cast<std::size_t>(b)]);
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
        if (placed_ && frame == playhead_ && direction == direction_)
            return;
        placed_ = true;
        playhead_ = frame;
        direction_ = direction;
        tick_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.notify_all();
}

bool FrameCache::reading() const
{
    return readingAhead_ || std::any_of(busy_.begin(), busy_.end(), [](char b) { return b != 0; });
}

bool FrameCache::resize(std::size_t blocks, const std::function<bool(FrameArrays&)>& move,
                        const std::function<void(const FrameArrays&)>& drop)
{
    std::unique_lock<std::mutex> hold(mutex_);
    idle_.wait(hold, [this] { return !reading(); });
    while (blocks_.size() > blocks) {
        const int b = victim(-1);
        if (b < 0)
            break;
        drop(blocks_[static_cast<std::size_t>(b)]);
        removeBlock(b);
    }
    blankMemory_ = ZeroedArray<float>();
    for (FrameArrays& block : blocks_)
        if (!move(block))
            return false;
    return true;
}

// Forgets the block (already freed); the blocks after it move down one.
void FrameCache::removeBlock(int block)
{
    release(block);
    for (std::size_t b = static_cast<std::size_t>(block) + 1; b < blocks_.size(); ++b) {
        blocks_[b - 1] = blocks_[b];
        frameOf_[b - 1] = frameOf_[b];
        turned_[b - 1] = turned_[b];
        used_[b - 1].store(used_[b].load(std::memory_order_relaxed), std::memory_order_relaxed);
        if (frameOf_[b - 1] >= 0)
            atomicStore(slotRef(frameOf_[b - 1]), static_cast<int>(b - 1));
    }
    blocks_.pop_back();
    frameOf_.pop_back();
    turned_.pop_back();
    busy_.pop_back();
    if (spare_ > block)
        --spare_;
}

void FrameCache::limitReadingAhead(int first, int end)
{
    std::lock_guard<std::mutex> hold(mutex_);
    aheadFirst_ = std::max(first, 0);
    aheadEnd_ = end;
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

// Zero everywhere and absent from the frame: nothing is drawn of it. As
// large as the blocks, which have room for every particle of the run.
FrameArrays FrameCache::blank()
{
    std::size_t n = 1;
    for (const FrameArrays& a : blocks_)
        n = std::max(n, a.capacity);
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
    if (stop_ || !placed_ || !failure_.empty() || !source_)
        return -1;
    // The frame an asking thread reads is the one waited for: on two cores
    // a read beside it would slow it by a third.
    if (asked_ >= 0)
        return -1;
    const int step = direction_ == 0 ? 1 : direction_;
    const int depth = std::min(kReadAhead, capacity() / 2);
    for (int k = 0; k <= depth; ++k) {
        const int f = playhead_ + k * step;
        if (f < aheadFirst_ || f >= std::min(aheadEnd_, frameCount()))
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
        readingAhead_ = true;
        aheadFrame_ = frame;
        hold.unlock();
        std::string error;
        const bool ok = source && timedRead(*source, frame, into, error);
        hold.lock();
        readingAhead_ = false;
        aheadRead_ = ok;
        if (!ok)
            aheadFrame_ = -1;
        idle_.notify_all();
        hold.unlock();
        if (ok && !install(frame))
            return;
        hold.lock();
        if (!ok)
            fail(source ? error : "Cannot open the file again to read ahead");
    }
}

bool FrameCache::timedRead(FrameSource& source, int frame, const FrameArrays& into, std::string& error)
{
    const auto start = std::chrono::steady_clock::now();
    const bool ok = source.read(frame, into, error);
    const auto spent = std::chrono::steady_clock::now() - start;
    readNs_.fetch_add(static_cast<std::uint64_t>(std::chrono::nanoseconds(spent).count()), std::memory_order_relaxed);
    return ok;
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
    takeSpare(frame);
    return true;
}

// Under the data lock and the mutex: the frame read ahead into the spare
// takes a block's place, unless an asking thread placed it already.
void FrameCache::takeSpare(int frame)
{
    if (aheadFrame_ != frame || !aheadRead_)
        return;
    aheadFrame_ = -1;
    aheadRead_ = false;
    if (residentBlock(frame) >= 0)
        return;
    const int b = victim(frame);
    if (b < 0)
        return;
    framesRead_.fetch_add(1, std::memory_order_relaxed);
    release(b);
    const int filled = spare_;
    spare_ = b;
    place(frame, filled, true);
}
