#include "PngWriteQueue.h"

PngWriteQueue::PngWriteQueue(std::size_t capacity)
    : capacity_(capacity > 0 ? capacity : 1), worker_(&PngWriteQueue::run, this)
{
}

PngWriteQueue::~PngWriteQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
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
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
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
        if (waiting_.empty())
            return;
        FrameFiles frame = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        changed_.notify_all();
        lock.unlock();
        std::string error;
        bool written = writeFrameFiles(frame, error);
        lock.lock();
        writing_ = false;
        if (!written && failure_.empty())
            failure_ = error;
        changed_.notify_all();
    }
}
