#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

// Progress lines of a batch run, at most one a second (and always the last
// frame's), so that a log file on a cluster stays readable.
class BatchProgress {
public:
    explicit BatchProgress(std::ostream& log) : log_(log) {}

    void loading(const std::string& file, int frames, std::uint64_t bytesRead, std::uint64_t fileSize);
    // A pass over the frames of a run streamed from disk: `done` of `total` read.
    void pass(const std::string& what, int done, int total);
    // `done` of `total` frames written after `elapsed` seconds.
    void frame(int done, int total, double elapsed);

private:
    bool due();

    std::ostream& log_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// "Frame 3 of 50, 1.2 s elapsed, about 18.8 s left"
std::string frameProgressText(int done, int total, double elapsed);
