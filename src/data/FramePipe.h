#pragma once

#include "data/ZeroedMemory.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

// Two frame buffers handed between the thread that parses a data file and
// the thread that stores its frames, so that a load keeps two cores busy.
template <typename FrameType>
class FramePipeOf {
public:
    using Frame = FrameType;

    // `prepare(frame)` readies each buffer and says whether it could.
    template <typename Prepare>
    explicit FramePipeOf(Prepare prepare)
    {
        for (Frame& f : frames_) {
            ready_ = prepare(f) && ready_;
            empty_.push_back(&f);
        }
    }

    // False when the buffers could not be had.
    bool ready() const { return ready_; }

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
    bool ready_ = true;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Frame*> empty_;
    std::deque<Frame*> full_;
    bool closed_ = false;
    bool stopped_ = false;
};

// A frame of our own format: 13 floats per particle.
struct ParticleFrame {
    ZeroedArray<float> values;
    double time = 0;
};

class FramePipe : public FramePipeOf<ParticleFrame> {
public:
    explicit FramePipe(std::size_t floatsPerFrame)
        : FramePipeOf([floatsPerFrame](ParticleFrame& f) {
              f.values = ZeroedArray<float>(floatsPerFrame);
              return f.values.data() != nullptr;
          })
    {
    }
};

// The rows of a file's first frame (13 floats each), read while they are
// counted, before the particle count is known.
class FirstFrame {
public:
    // Room for one more row; null when memory runs out.
    float* nextRow()
    {
        std::size_t inChunk = rows_ % kChunkRows;
        if (inChunk == 0) {
            chunks_.push_back(std::unique_ptr<float[]>(new (std::nothrow) float[kChunkRows * 13]));
            if (!chunks_.back())
                return nullptr;
        }
        return chunks_[rows_++ / kChunkRows].get() + inChunk * 13;
    }

    int rows() const { return static_cast<int>(rows_); }

    void copyTo(float* values) const
    {
        for (std::size_t done = 0, c = 0; done < rows_; done += kChunkRows, ++c)
            std::memcpy(values + done * 13, chunks_[c].get(), std::min(kChunkRows, rows_ - done) * 13 * sizeof(float));
    }

private:
    static constexpr std::size_t kChunkRows = 8192;
    std::vector<std::unique_ptr<float[]>> chunks_;
    std::size_t rows_ = 0;
};
