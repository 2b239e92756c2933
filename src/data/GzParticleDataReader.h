#pragma once

#include "data/ParticleDataReader.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <zlib.h>

struct IsalStream;

// Reads gzip-compressed (or, as zlib does, plain) text. A second thread
// inflates ahead into a few blocks while the parse works on the previous
// ones, so the two cores share a load.
//
// A gzip stream is inflated by ISA-L, about twice as fast as zlib. zlib takes
// over where ISA-L stops: at a second gzip member (files joined with cat), and
// at anything ISA-L cannot inflate (a damaged or cut stream), which zlib then
// reads again from the start, skipping the blocks already handed on, so that
// what reaches the parse, and the message, are zlib's own. Plain text goes
// through zlib, which passes it on unchanged.
class GzParticleDataReader : public ParticleDataReader {
public:
    // Longest line returned; a longer line comes back in pieces of this size.
    static constexpr std::size_t kGzLineLimit = 509;

    // Which inflater a gzip stream starts with.
    enum class Inflater { Isal, Zlib };

    explicit GzParticleDataReader(DataLock& lock);
    ~GzParticleDataReader() override;

    bool open(const std::string& name) override;
    void close() override;

    // Set before a job starts: zlib alone, as the reader was before ISA-L.
    void setInflater(Inflater inflater) { inflaterChoice_ = inflater; }
    // The inflaters the last stream went through, in order: "isa-l",
    // "isa-l, zlib", "zlib", or "" before any. Read it once `finished` is true.
    std::string inflatersUsed() const;

protected:
    std::size_t readBytes(char* destination, std::size_t capacity) override;
    std::size_t lineLimit() const override { return kGzLineLimit; }
    // A gzip run has no access points to resume inflating from yet.
    bool canStream() const override { return false; }
    // Progress counts compressed bytes, which the inflater reports.
    void noteConsumed(std::size_t) override {}

private:
    struct Block {
        std::vector<char> bytes;
        std::size_t size = 0;
    };

    void inflateAhead();
    void stopInflating();
    // Fills one block of kInflateBlock bytes; the bytes filled (fewer at the
    // end of the stream), or -1 when the block is lost to an error (zlib
    // loses the block of a gzread that fails). `error` says what went wrong.
    long fillBlock(char* out, std::string& error);
    enum class IsalStop { Full, End, NextMember, Failed };
    IsalStop isalFill(char* out, std::size_t& filled);
    // zlib reads the file from `offset` (where the descriptor stands when
    // negative); the zlib stream then owns the descriptor.
    bool startZlib(int fd, long long offset);
    void noteUsed(const char* inflater);

    Inflater inflaterChoice_ = Inflater::Isal;
    int isalFd_ = -1;  // the file, while ISA-L reads it
    std::unique_ptr<IsalStream> isal_;
    std::uint64_t blockStart_ = 0;  // output bytes before the block being filled
    std::vector<std::string> used_;
    gzFile gz_ = nullptr;
    bool streamOpen_ = false;  // for the parse thread: open() succeeded
    std::thread inflater_;
    mutable std::mutex mutex_;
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
// True when the file starts as gzip content does (or cannot be read).
bool isGzipFile(const std::string& name);

// A reader of the right kind for the file: a dump reader for a dump (or a
// "*" pattern of dumps), the gzip reader for gzip content or a name with
// ".gz", else the plain reader. See DataFileKind.h.
std::unique_ptr<ParticleDataReader> makeDataReader(DataLock& lock, const std::string& name);
