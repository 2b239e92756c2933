#pragma once

#include "data/FrameStore.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FrameCache;
class ParticleSystem;

// One walk over some frames of the run, frame by frame in the order given,
// each frame visited once: for what needs many frames (paths, graphs, the
// density volume). A run in memory is walked as it always was, under the
// data lock. A run streamed from disk visits its resident frames as they are,
// under the data lock, and reads the others by a source of its own, so the
// cache and its read-ahead go on undisturbed; a walk of such a run belongs on
// a worker thread (start()), where it can be followed and cancelled.
class FramePass {
public:
    using Visit = std::function<void(int frame, const FrameArrays& arrays)>;

    // Frames beyond the run's are left out. The visit must not take the data
    // lock; the arrays it gets are valid for the call only.
    FramePass(const ParticleSystem& system, std::vector<int> frames, Visit visit);
    // Cancels a walk on the worker and waits for it.
    ~FramePass();
    FramePass(const FramePass&) = delete;
    FramePass& operator=(const FramePass&) = delete;

    // Whether the run's frames are read from disk, so a walk takes long.
    static bool streamed(const ParticleSystem& system);

    // Walks here and now (the caller must not hold the data lock).
    void run();
    // Walks on a worker thread.
    void start();
    void requestCancel() { cancel_.store(true, std::memory_order_relaxed); }

    // Once true, the visits are over and their results may be read.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    bool cancelled() const;
    // Why a frame could not be read; the walk stopped there.
    std::string failure() const;
    int framesDone() const { return done_.load(std::memory_order_relaxed); }
    int frameCount() const { return static_cast<int>(frames_.size()); }
    // Every frame visited: finished, neither cancelled nor failed.
    bool complete() const { return finished() && !cancelled() && failure().empty(); }

private:
    void walkInMemory();
    void walkStreamed();
    bool visitResident(int frame, const FrameCache* cache, bool& replaced);
    void finish(std::string failure, bool cancelled);

    const ParticleSystem& system_;
    std::vector<int> frames_;
    Visit visit_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> done_{0};
    mutable std::mutex mutex_;  // the two below
    std::string failure_;
    bool cancelled_ = false;
    std::thread worker_;
};
