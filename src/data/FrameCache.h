#pragma once

#include "data/DataLock.h"
#include "data/FrameSource.h"
#include "data/FrameStore.h"
#include "data/StableArray.h"
#include "data/ZeroedMemory.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The resident frames of a run streamed from disk: a fixed set of blocks,
// each holding one frame or none. A frame that is not resident is read from
// the source when asked for; a thread reads ahead of the frame shown in the
// playing direction.
//
// Blocks are never freed while the cache lives, and a block changes its
// frame only
// - when the thread asking for a frame misses: the least recently used frame
//   outside the playhead's window makes room;
// - when the read-ahead thread swaps in the frame it read into its own
//   spare block, under the data lock;
// - when the load claims a block for its next frame, under the data lock.
// So a frame's arrays stay valid while the data lock is held, and otherwise
// until the same thread asks for a frame that is not resident.
class FrameCache {
public:
    // Frames [frames - kept, frames) are in the first `kept` blocks; the last
    // block is the read-ahead's spare.
    FrameCache(std::vector<FrameArrays> blocks, int frames, int kept, DataLock& lock);
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    const std::vector<FrameArrays>& blocks() const { return blocks_; }
    // Frames that can be resident at once.
    int capacity() const { return static_cast<int>(blocks_.size()) - 1; }
    int frameCount() const { return static_cast<int>(slotOf_.size()); }

    // The frame's arrays (frame 0 for an index out of range), read first when
    // not resident; an all-absent blank frame when it cannot be read.
    FrameArrays arrays(int frame);
    // For the load, under the data lock: a zero-filled block for `frame`,
    // appending frames up to it. False when the frame table cannot grow.
    bool claim(int frame);
    // Where frames come from; starts the read-ahead.
    void setSource(std::unique_ptr<FrameSource> source);
    // The frame shown and the playing direction (1 forward, -1 back, 0 paused).
    void setPlayhead(int frame, int direction);
    // Under the data lock, when the run grows: once no read is under way,
    // keeps `blocks` blocks at most (the spare, the load's frame and those
    // used last) and gives each a new size by `move`, which keeps its
    // contents (false when memory runs out: each block stays whole then);
    // `drop` frees a block given up.
    bool resize(std::size_t blocks, const std::function<bool(FrameArrays&)>& move,
                const std::function<void(const FrameArrays&)>& drop);
    // Frames [first, end) only are read ahead: a part of a run shows no other.
    void limitReadingAhead(int first, int end);
    // Under the data lock: `turn(frame, arrays)` on each resident frame the
    // load wrote (read frames come turned).
    void turnLoadedFrames(const std::function<void(int, const FrameArrays&)>& turn);
    // Ends the read-ahead thread for good (it takes the data lock, which
    // may go away before the cache).
    void stopReadingAhead();
    // Why a frame could not be read; empty while every read worked.
    std::string failure() const;
    // Under the data lock, for a pass over many frames: the frame's arrays
    // when it is resident, without reading it or counting it as used.
    bool resident(int frame, FrameArrays& arrays);
    // A source of the frames for a reader of its own; null when there is none.
    std::unique_ptr<FrameSource> anotherSource() const;
    // Frames read from the source into the cache so far (misses and
    // read-ahead).
    std::uint64_t framesRead() const { return framesRead_.load(std::memory_order_relaxed); }
    // Seconds spent reading them, summed over the threads that read.
    double readSeconds() const { return 1e-9 * static_cast<double>(readNs_.load(std::memory_order_relaxed)); }

private:
    int& slotRef(int frame) { return slotOf_[static_cast<std::size_t>(frame)]; }
    int residentBlock(int frame);
    void touch(int block) { used_[block].store(tick_.load(std::memory_order_relaxed), std::memory_order_relaxed); }
    FrameArrays readMissing(int frame);
    bool nearPlayhead(int frame) const;
    int victim(int frame) const;
    int chooseVictim(int frame, bool spareWindow) const;
    void release(int block);
    void removeBlock(int block);
    bool reading() const;
    void place(int frame, int block, bool turned);
    FrameArrays blank();
    void fail(const std::string& error);
    int wantedFrame();
    void readAhead();
    bool install(int frame);
    void takeSpare(int frame);
    bool timedRead(FrameSource& source, int frame, const FrameArrays& into, std::string& error);

    std::vector<FrameArrays> blocks_;
    DataLock& dataLock_;
    // Block of each frame, -1 when not resident; read without the mutex.
    StableArray<int, 1024> slotOf_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> used_;
    std::atomic<std::uint64_t> tick_{1};
    std::atomic<std::uint64_t> framesRead_{0};
    std::atomic<std::uint64_t> readNs_{0};

    mutable std::mutex mutex_;  // everything below
    std::condition_variable wake_;
    std::condition_variable idle_;  // a read into a block has ended
    std::vector<int> frameOf_;      // frame of each block, -1 when free
    std::vector<char> busy_;        // being read by an asking thread
    std::vector<char> turned_;      // rates and normals in the world frame
    int spare_;
    bool readingAhead_ = false;  // the read-ahead is filling the spare
    // The frame the spare is being filled with, or holds until it is placed
    // (`aheadRead_`); -1 when none.
    int aheadFrame_ = -1;
    bool aheadRead_ = false;
    int loading_ = -1;  // the frame the load is writing
    int asked_ = -1;    // the frame an asking thread is reading
    int playhead_ = 0;
    // Nothing is read ahead until the view says which frame it shows: a
    // part of a run may start far from frame 0.
    bool placed_ = false;
    int aheadFirst_ = 0;
    int aheadEnd_ = INT_MAX;
    int direction_ = 0;
    std::unique_ptr<FrameSource> source_;
    std::mutex readMutex_;  // the asking threads' use of source_
    std::string failure_;
    ZeroedArray<float> blankMemory_;
    bool stop_ = false;
    std::thread reader_;
};
