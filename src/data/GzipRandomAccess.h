#pragma once

#include "data/FrameIndex.h"
#include "data/GzipInflate.h"
#include "data/TextBytes.h"

#include <atomic>
#include <memory>
#include <vector>

// The gzip files of a run, in the run's order, each with its access points:
// of each index only `fileName` and `accessPoints` are read.
using GzipFiles = std::vector<std::shared_ptr<const FrameIndex>>;

// A run's gzip files' inflated text by offset: inflated from the nearest
// access point of the file's index at or before the offset, or on from where
// the last read ended when that is nearer. A point that fails to resume (a
// zlib error, or text other than its check promised) is not used again by
// this reader: the read starts over from the start of its file, and a line on
// standard error says so once per run. One file is inflated at a time.
class GzipRandomAccess : public TextBytes {
public:
    // A run of one file.
    explicit GzipRandomAccess(std::shared_ptr<const FrameIndex> index);
    explicit GzipRandomAccess(std::shared_ptr<const GzipFiles> files);

    bool read(std::uint32_t file, std::uint64_t at, char* to, std::size_t n, std::string& error) override;
    std::unique_ptr<TextBytes> another() const override;

    // The access point the last restart took (-1: the start of the file) and
    // the bytes inflated so far, so that tests and the benchmark can see the
    // points at work.
    long lastStart() const { return lastStart_; }
    std::uint64_t inflated() const { return inflated_; }

private:
    GzipRandomAccess(std::shared_ptr<const GzipFiles> files, std::shared_ptr<std::atomic<bool>> noted);
    const FrameIndex& index() const { return *(*files_)[file_]; }
    void switchTo(std::uint32_t file);
    long pointBefore(std::uint64_t at) const;
    bool reach(std::uint64_t at, std::string& error);
    bool restart(long point, std::string& error);
    void refill();
    void fallBack(long point);

    std::shared_ptr<const GzipFiles> files_;
    std::shared_ptr<std::atomic<bool>> noted_;  // the fallback was reported
    std::uint32_t file_ = 0;                    // the file stream_ inflates
    std::unique_ptr<GzipInflate> stream_;
    std::vector<char> held_;  // output from heldStart_, heldSize_ bytes
    std::uint64_t heldStart_ = 0;
    std::size_t heldSize_ = 0;
    std::vector<std::vector<char>> failed_;  // per file, its points that did not resume
    long lastStart_ = -1;
    std::uint64_t inflated_ = 0;
};
