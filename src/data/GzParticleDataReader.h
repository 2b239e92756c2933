#pragma once

#include "data/GzipInflate.h"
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
//
// A run that may not fit the memory budget is streamed, which needs access
// points to inflate its frames again from. ISA-L cannot stop at the deflate
// block boundaries they lie at, zlib can, but at half the speed; so once the
// first frame tells the size of a frame, the inflating thread projects the
// run's text from the compressed size and the ratio so far, and when that is
// three quarters of what the budget holds, or the run does stream, zlib
// inflates from the start again, recording access points up to where the
// parse is and on from there. A run that fits keeps ISA-L's speed, and so
// does a stream too short to hold a point, unless the run's index is to be
// kept: the next load may stream it.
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
    // Set before a job starts: access points at least this many bytes of
    // text apart (1 MiB; tests put them closer).
    void setAccessSpacing(std::uint64_t bytes) { accessSpacing_ = bytes; }

protected:
    std::size_t readBytes(char* destination, std::size_t capacity) override;
    std::size_t lineLimit() const override { return kGzLineLimit; }
    bool inflates() const override { return gzip_; }
    std::uint64_t textLength() const override;
    std::unique_ptr<FrameSource> frameSource(const std::shared_ptr<FrameIndex>& index,
                                             std::uint64_t framesFit) override;
    void finishInput() override;
    // Progress counts compressed bytes, which the inflater reports.
    void noteConsumed(std::size_t) override {}

    // For a run of several files, before each is opened: the stream opened
    // next records its access points into `points` (none when null) once
    // they are due. `otherBytes`, the compressed size of the run's other
    // files, counts in the projection of the run's text.
    void pointsOfNextStream(std::shared_ptr<FrameIndex> points, std::uint64_t otherBytes);
    // Access points become due once the run's text is projected to pass
    // `bytes` (0: only once the run streams). Kept from stream to stream.
    void pointsDueAbove(std::uint64_t bytes);
    // Whether the run being loaded streams; on the job's thread.
    virtual bool runStreams() const;
    // Waits until the stream read to its end has the access points due;
    // false when the load was cancelled meanwhile.
    bool finishPoints();
    // Inflates a gzip file of the run again with zlib to record its access
    // points into `points`, as a stream would have once they were due;
    // false when the load was cancelled meanwhile. A file too short for a
    // point, or that cannot be read, is left without.
    bool recordPointsOf(const std::string& name, FrameIndex& points);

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
    void noteStreamEnd(std::uint64_t end);
    enum class IsalStop { Full, End, NextMember, Failed };
    IsalStop isalFill(char* out, std::size_t& filled);
    // zlib reads the file from `offset` (where the descriptor stands when
    // negative); the zlib stream then owns the descriptor.
    bool startZlib(int fd, long long offset);
    void noteUsed(const char* inflater);
    bool indexDue() const;
    bool tooShortForPoints() const;
    void wantPointsOnceStreaming();
    void startIndexing();
    bool stopping();

    Inflater inflaterChoice_ = Inflater::Isal;
    int isalFd_ = -1;  // the file, while ISA-L reads it
    std::unique_ptr<IsalStream> isal_;
    std::uint64_t blockStart_ = 0;  // output bytes before the block being filled; written under mutex_
    std::vector<std::string> used_;
    gzFile gz_ = nullptr;                // a file that is plain text after all
    std::unique_ptr<GzipInflate> zlib_;  // zlib on a gzip stream: what it gives up to damage is kept
    bool streamOpen_ = false;            // for the parse thread: open() succeeded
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

    // Access points (see the class comment); the fields marked are under mutex_.
    bool gzip_ = false;
    int indexFd_ = -1;                         // the file again, for zlib to record access points
    std::unique_ptr<GzipInflate> indexer_;     // the inflater once it records them
    std::shared_ptr<FrameIndex> pointsIndex_;  // mutex_: where they go
    std::uint64_t indexAbove_ = 0;             // mutex_: projected text that asks for them
    std::uint64_t produced_ = 0;               // mutex_: text inflated
    std::uint64_t consumed_ = 0;               // mutex_: compressed bytes it came from
    bool indexWanted_ = false;                 // mutex_: the run streams
    bool indexing_ = false;                    // mutex_
    bool indexDone_ = false;                   // mutex_: the whole stream has them
    std::uint64_t accessSpacing_ = std::uint64_t(1) << 20;

    // A run of several files (pointsOfNextStream).
    std::uint64_t otherBytes_ = 0;            // mutex_: compressed bytes of the run's other files
    std::uint64_t ignoredBytes_ = 0;          // mutex_: bytes after the last gzip member
    std::shared_ptr<FrameIndex> nextPoints_;  // the next stream's pointsIndex_ and otherBytes_
    std::uint64_t nextOtherBytes_ = 0;
};

// True when a name asks for the gzip reader: it contains ".gz" anywhere.
bool isGzipName(const std::string& name);
// True when the file starts as gzip content does (or cannot be read).
bool isGzipFile(const std::string& name);

// A reader of the right kind for the file: a dump reader for a dump (or a
// "*" pattern of dumps), the gzip reader for gzip content or a name with
// ".gz", else the plain reader. See DataFileKind.h.
std::unique_ptr<ParticleDataReader> makeDataReader(DataLock& lock, const std::string& name);
