#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// Two frame buffers handed between the thread that parses a data file and
// the thread that stores its frames, so that a load keeps two cores busy.
class FramePipe {
public:
    struct Frame {
        std::vector<float> values;
        double time = 0;
    };

    // Throws std::bad_alloc when the buffers cannot be had.
    explicit FramePipe(std::size_t floatsPerFrame)
    {
        for (Frame& f : frames_) {
            f.values.resize(floatsPerFrame);
            empty_.push_back(&f);
        }
    }

    // Parser side: an empty frame to fill, or null once the pipe is stopped.
    Frame* takeEmpty()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [this] { return stopped_ || !empty_.empty(); });
        if (stopped_)
            return nullptr;
        Frame* f = empty_.back();
        empty_.pop_back();
        return f;
    }

    void publish(Frame* f)
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            full_.push_back(f);
        }
        changed_.notify_all();
    }

    // Parser side: no more frames will come.
    void close()
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    // Storing side: the next full frame in order, or null when the parser
    // closed the pipe and every frame was taken.
    Frame* takeFull()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [this] { return closed_ || !full_.empty(); });
        if (full_.empty())
            return nullptr;
        Frame* f = full_.front();
        full_.pop_front();
        return f;
    }

    // Either side: a frame is free again.
    void recycle(Frame* f)
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            empty_.push_back(f);
        }
        changed_.notify_all();
    }

    // Storing side: the parser should stop (cancelled, or storing failed).
    void stop()
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    Frame frames_[2];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Frame*> empty_;
    std::deque<Frame*> full_;
    bool closed_ = false;
    bool stopped_ = false;
};
