#pragma once

#include "FrameFiles.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Writes pictures on one worker thread so that compressing a frame overlaps
// drawing the next. Bounded: the drawing thread waits rather than piling up
// frames in memory. The first failure is kept until it is reported.
class PngWriteQueue {
public:
    explicit PngWriteQueue(std::size_t capacity = 2);
    // Writes what is still waiting.
    ~PngWriteQueue();
    PngWriteQueue(const PngWriteQueue&) = delete;
    PngWriteQueue& operator=(const PngWriteQueue&) = delete;

    // Waits while `capacity` pictures are waiting. Once a write has failed,
    // refuses the picture and returns false with that failure in `error`.
    bool push(FrameFiles frame, std::string& error);
    // Waits until every picture is written; false with the first failure.
    bool finish(std::string& error);

private:
    void run();

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<FrameFiles> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::string failure_;
    std::thread worker_;
};
