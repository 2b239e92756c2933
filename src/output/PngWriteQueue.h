#pragma once

#include "output/FrameFiles.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Writes pictures on worker threads so that compressing frames overlaps
// drawing the next. Each picture is compressed whole by one worker, so the
// files are the same as when written one after another; with several
// workers, a picture that compresses slower than the next one draws still
// keeps every core busy. Bounded: the drawing thread waits rather than
// piling up frames in memory. The first failure is kept until it is reported.
class PngWriteQueue {
public:
    // `capacity` pictures may wait besides those being written.
    explicit PngWriteQueue(std::size_t capacity = 2, std::size_t writers = 1);
    // Writes what is still waiting.
    ~PngWriteQueue();
    PngWriteQueue(const PngWriteQueue&) = delete;
    PngWriteQueue& operator=(const PngWriteQueue&) = delete;

    // One writer per core for a run that has nothing else to do, as long as
    // the pictures held (waiting and being written, two per writer) stay
    // within a few hundred megabytes; at least one.
    static std::size_t writersFor(std::size_t pictureBytes);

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
    std::size_t writing_ = 0;
    bool stopping_ = false;
    std::string failure_;
    std::vector<std::thread> workers_;
};
