/*
 * Encodes pictures on one worker thread that shares a bounded queue, a stop flag and the first
 * failure with the caller, under one mutex. push() blocks while the queue is full, run() takes
 * pictures from its front, and finish() lets the rest drain before it joins the worker and closes
 * the encoder. One condition variable serves both directions, so each change wakes all waiters.
 */
#include "output/FilmRecorder.h"

#include <algorithm>

FilmRecorder::FilmRecorder(FilmEncoder& encoder, std::size_t capacity)
    : encoder_(encoder), capacity_(std::max<std::size_t>(capacity, 1)), worker_([this] { run(); })
{
}

FilmRecorder::~FilmRecorder()
{
    std::string ignored;
    finish(ignored);
}

bool FilmRecorder::push(std::vector<unsigned char> rgb, int width, int height, std::string& error)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < capacity_ || !failure_.empty(); });
    if (!failure_.empty())
        return error = failure_, false;
    waiting_.push_back({std::move(rgb), width, height});
    changed_.notify_all();
    return true;
}

bool FilmRecorder::finish(std::string& error)
{
    {
        std::lock_guard lock(mutex_);
        // A second call, such as the destructor's after an explicit finish(), must not join the
        // thread again.
        if (finished_)
            return failure_.empty() || (error = failure_, false);
        stopping_ = true;
        changed_.notify_all();
    }
    worker_.join();
    std::string closing;
    const bool closed = encoder_.close(closing);
    std::lock_guard lock(mutex_);
    finished_ = true;
    if (failure_.empty() && !closed)
        failure_ = closing;
    if (!failure_.empty())
        error = failure_;
    return failure_.empty();
}

void FilmRecorder::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty())
            return;
        // The emptied entry stays queued until its picture is written, so the one being encoded
        // still counts towards the capacity.
        Picture picture = std::move(waiting_.front());
        lock.unlock();
        std::string error;
        const bool written = encoder_.writeFrame(picture.rgb.data(), picture.width, picture.height, error);
        lock.lock();
        waiting_.pop_front();
        if (!written && failure_.empty()) {
            failure_ = error;
            waiting_.clear();
        }
        changed_.notify_all();
    }
}
