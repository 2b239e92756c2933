#pragma once

#include "data/FrameIndex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

// zlib inflating a gzip file, from its start or from an access point, member
// after member as gzread reads them (bytes after a member that do not start
// another are ignored). It can record access points as it goes, and checks a
// point it starts from against the point's `check`.
class GzipInflate {
public:
    // Takes the descriptor; reads it with pread.
    explicit GzipInflate(int fd);
    ~GzipInflate();
    GzipInflate(const GzipInflate&) = delete;
    GzipInflate& operator=(const GzipInflate&) = delete;

    // From the start of the file.
    bool start();
    // From the gzip member that starts at this offset of the file.
    bool startAtMember(std::uint64_t offset);
    // From an access point; false when it cannot be a place to start.
    bool start(const AccessPoint& point);
    // From now on, an access point into `points` at the first block boundary
    // after every `leastSpacing` bytes of output, or more in a large file:
    // about a thousand points whatever its size, so that their windows stay
    // near 32 MB.
    void recordPoints(StableArray<AccessPoint, 256>* points, std::uint64_t leastSpacing);

    // Up to `n` bytes of output into `to` (dropped when `to` is null); fewer
    // only at the end of the stream or on an error.
    std::size_t read(char* to, std::size_t n);
    // Offset in the output of the next byte, and in the file of the next
    // compressed byte not yet inflated.
    std::uint64_t out() const { return out_; }
    std::uint64_t in() const { return fileNext_ - z_.avail_in; }
    bool ended() const { return ended_; }
    // Why inflating stopped early (zlib's words, as gzread says them); empty
    // while it goes on.
    const std::string& error() const { return error_; }
    // The stream did not give the text its starting point promised.
    bool pointFailed() const { return pointFailed_; }

private:
    bool reset(int windowBits);
    bool fill();
    bool need(std::size_t bytes);
    void take(std::size_t bytes);
    void nextMember();
    void noteOutput(const unsigned char* bytes, std::size_t n);
    void keepWindow(const unsigned char* bytes, std::size_t n);
    void atBoundary();
    void endCheck();
    std::uint64_t spacing() const;

    int fd_;
    std::uint64_t fileSize_ = 0;
    z_stream z_{};
    bool live_ = false;  // z_ is initialised
    bool raw_ = false;   // the member was entered at an access point: no header, trailer left to skip
    std::vector<unsigned char> input_;
    std::vector<unsigned char> dropped_;
    std::uint64_t fileNext_ = 0;
    std::uint64_t out_ = 0;
    bool ended_ = false;
    std::string error_;
    bool pointFailed_ = false;

    // Recording.
    StableArray<AccessPoint, 256>* points_ = nullptr;
    std::uint64_t leastSpacing_ = 0;
    std::uint64_t lastPoint_ = 0;
    std::vector<unsigned char> window_;

    // The check of the point started from, or of the point recorded last,
    // over the output that follows it.
    enum class Check { None, StartedFrom, Recorded };
    Check check_ = Check::None;
    AccessPoint pending_;
    std::uint32_t crc_ = 0;
    std::size_t checkLeft_ = 0;
};
