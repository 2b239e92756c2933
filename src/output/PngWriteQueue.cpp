/*
 * Passes pictures from push() to worker threads through one deque guarded by mutex_. Each worker
 * in run() takes the oldest picture, writes it with the lock released and records a failure if it
 * is the first. All waits share changed_, so every change wakes all threads and each tests its own
 * condition again.
 */
#include "output/PngWriteQueue.h"

#include <algorithm>

// With a capacity of 0, push() would wait until a write failed, so at least 1 is kept.
PngWriteQueue::PngWriteQueue(std::size_t capacity, std::size_t writers) : capacity_(capacity > 0 ? capacity : 1)
{
    for (std::size_t k = 0; k < std::max<std::size_t>(writers, 1); ++k)
        workers_.emplace_back(&PngWriteQueue::run, this);
}

std::size_t PngWriteQueue::writersFor(std::size_t pictureBytes)
{
    constexpr std::size_t kHeldBytes = std::size_t(512) << 20;
    // Past a few writers, drawing is the limit anyway.
    std::size_t writers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    // With eight cores and pictures of 50,000,000 bytes, 8, 7 and 6 writers would hold 600,000,000
    // bytes or more, over the limit of 536,870,912; 5 hold 500,000,000 and are chosen.
    while (writers > 1 && 2 * writers * pictureBytes > kHeldBytes)
        --writers;
    return writers;
}

PngWriteQueue::~PngWriteQueue()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that a worker between testing its condition and falling asleep
        // cannot miss the change.
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

bool PngWriteQueue::push(FrameFiles frame, std::string& error)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < capacity_ || !failure_.empty(); });
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    waiting_.push_back(std::move(frame));
    changed_.notify_all();
    return true;
}

bool PngWriteQueue::finish(std::string& error)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && writing_ == 0; });
    if (failure_.empty())
        return true;
    error = failure_;
    return false;
}

void PngWriteQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        // An empty deque here means stopping_ is set; pictures still waiting are written before a
        // worker ends.
        if (waiting_.empty())
            return;
        FrameFiles frame = std::move(waiting_.front());
        waiting_.pop_front();
        // Counted before the lock is released, or finish() could return while this picture is in
        // neither the deque nor the count.
        ++writing_;
        changed_.notify_all();
        lock.unlock();
        std::string error;
        bool written = writeFrameFiles(frame, error);
        lock.lock();
        --writing_;
        if (!written && failure_.empty())
            failure_ = error;
        changed_.notify_all();
    }
}
