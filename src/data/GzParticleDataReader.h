#pragma once

#include "data/ParticleDataReader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include <zlib.h>

// Reads gzip-compressed (or, as zlib does, plain) text. A second thread
// inflates ahead into a few blocks while the parse works on the previous
// ones, so the two cores share a load.
class GzParticleDataReader : public ParticleDataReader {
public:
    // Longest line returned; a longer line comes back in pieces of this size.
    static constexpr std::size_t kGzLineLimit = 509;

    explicit GzParticleDataReader(DataLock& lock) : ParticleDataReader(lock) {}
    ~GzParticleDataReader() override;

    bool open(const std::string& name) override;
    void close() override;

protected:
    std::size_t readBytes(char* destination, std::size_t capacity) override;
    std::size_t lineLimit() const override { return kGzLineLimit; }
    // Progress counts compressed bytes, which the inflater reports.
    void noteConsumed(std::size_t) override {}

private:
    struct Block {
        std::vector<char> bytes;
        std::size_t size = 0;
    };

    void inflateAhead();
    void stopInflating();

    gzFile gz_ = nullptr;
    std::thread inflater_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> ready_;
    std::vector<Block> spare_;
    Block current_;
    std::size_t currentPos_ = 0;
    bool stop_ = false;
    bool inflated_ = false;  // the inflater has reached the end of the stream
    std::string streamError_;
};

// True when a name asks for the gzip reader: it contains ".gz" anywhere.
bool isGzipName(const std::string& name);

// A reader of the right kind for the file: a dump reader for a dump (or a
// "*" pattern of dumps), the gzip reader for gzip content or a name with
// ".gz", else the plain reader. See DataFileKind.h.
std::unique_ptr<ParticleDataReader> makeDataReader(DataLock& lock, const std::string& name);
