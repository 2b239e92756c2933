#pragma once

#include "data/DataLock.h"
#include "data/FrameIndex.h"
#include "data/FramePipe.h"
#include "data/FrameStore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ParticleSystem;
struct KeptRun;

// One frame's text as a load reads it (its header line, then its particle
// lines) into the arrays, rates as in the file; the number of particle lines
// it holds (the first `particles` are stored), or -1 when it does not start
// with a header.
int parseFrameText(std::string_view text, bool quaternions, std::size_t lineLimit, const FrameArrays& into,
                   int particles);
// The same, a piece of the text at a time, so that a frame of millions of
// particles needs no buffer of its whole text.
struct FrameTextParse {
    bool quaternions;
    std::size_t lineLimit;
    int particles;
    int row = -1;  // particle lines so far; -1 before the header
    bool header = false;

    // Parses the whole lines at the front of `text` (all of it when `last`);
    // the bytes parsed, the rest to come again with what follows.
    std::size_t chunk(std::string_view text, bool last, const FrameArrays& into);
    // As parseFrameText returns.
    int lines() const { return header ? row : -1; }
};
// Calls `line` on each line at the front of `text` as the load's line reader
// returns it, up to the last whole one (all of it when `last`); the bytes
// used, the rest to come again with what follows.
std::size_t forEachWholeLine(std::string_view text, bool last, std::size_t lineLimit,
                             const std::function<void(std::string_view)>& line);
// Normals, and world-frame rates from body-frame ones, for particles
// [first, last) of one frame.
void orientFrame(const FrameArrays& a, int first, int last, bool bodyFrameRates);

// Why a run of n particles (with `presence`: with present flags) cannot be
// streamed within the memory budget, naming the least budget that works;
// empty when it can.
std::string streamingBudgetRefusal(int n, bool presence = false);

// Where a background job is; passed to the progress hook.
enum class LoadPhase { Counting, FrameCommitted, Orienting };

// The shared text line reader, and the background job that loads a particle
// data file into a ParticleSystem. One object serves one job.
class ParticleDataReader {
public:
    // Longest line returned; a longer line comes back in pieces of this size.
    static constexpr std::size_t kLineLimit = 511;

    explicit ParticleDataReader(DataLock& lock);
    virtual ~ParticleDataReader();
    ParticleDataReader(const ParticleDataReader&) = delete;
    ParticleDataReader& operator=(const ParticleDataReader&) = delete;

    // Line operations.
    virtual bool open(const std::string& name);
    virtual void close();
    // Next non-empty line into `line` (line break and a trailing CR removed);
    // `line` is empty once the input has ended.
    void readLine();
    bool atEnd() const { return atEnd_; }
    // The current line is a piece of a line longer than the limit.
    bool lineCut() const { return lineCut_; }
    // The current line's number in the input, blank lines counted.
    std::uint64_t lineNumber() const { return lineNumber_; }

    // The current line; valid until the next readLine or close.
    std::string_view line;

    // Background job. The start calls return at once; `finished` turns true
    // when the worker is done. False when a job is already running or the
    // name is empty.
    bool startFreshLoad(ParticleSystem& system, const std::string& name);
    bool startAdditionalLoad(ParticleSystem& system, const std::string& name);
    void requestCancel() { cancelRequested = true; }
    // Set before a job starts. After the first frame, blocks of lines are
    // parsed on two threads at once and their rows stored in order (the
    // default); off, one thread parses frame after frame as before.
    void setParallelParse(bool on) { parallelParse_ = on; }
    // Bytes of text per parallel block (at least 4096); tests make them
    // small to put many block edges into a small file.
    void setParseBlockSize(std::size_t bytes) { parseBlock_ = std::max<std::size_t>(bytes, 4096); }
    // Reads a surface-map file with M x M cells per particle (see SurfaceMap.h).
    bool startSurfaceMapJob(ParticleSystem& system, const std::string& name, int resolution);

    // The parse and the post-load pass, run by the worker.
    virtual bool parseDataFile(ParticleSystem& system, const std::string& name);
    void orientationPass(ParticleSystem& system);

    // Why the last parse failed, for the user; empty after a success. Read
    // it once `finished` is true.
    const std::string& failure() const { return failure_; }
    // What the user should know about a load that succeeded (files of a
    // pattern that were skipped); empty when nothing. Read it once
    // `finished` is true.
    const std::string& notice() const { return notice_; }

    // The index of the run this reader loads while it can stream (null
    // otherwise); set when the first frame is parsed.
    std::shared_ptr<const FrameIndex> frameIndex() const { return index_; }

    // What a run of n particles keeps in memory besides its frames.
    static std::uint64_t particleBytes(int n);

    // Bytes of the file consumed so far, and its size (0 when unknown).
    std::uint64_t bytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }
    std::uint64_t fileSize() const { return fileSize_.load(std::memory_order_relaxed); }
    // How far the load has got in all it reads (a pattern's files
    // together), and how much that is: the progress shown.
    virtual std::uint64_t progressBytes() const { return bytesRead(); }
    virtual std::uint64_t progressSize() const { return fileSize(); }

    // Called on the worker thread as the job proceeds (frame or particle count).
    std::function<void(LoadPhase, int)> progressHook;

    std::atomic<bool> finished{true};
    std::atomic<bool> running{false};
    std::atomic<bool> cancelRequested{false};
    std::string fileName;
    ParticleSystem* target = nullptr;
    int surfaceMapResolution = 10;

protected:
    // Reads up to `capacity` bytes of the open input; 0 at its end or on an
    // error (which ends the input).
    virtual std::size_t readBytes(char* destination, std::size_t capacity);
    virtual std::size_t lineLimit() const { return kLineLimit; }
    // Whether a run this reader loads can be read back frame by frame.
    virtual bool canStream() const { return parallelParse_ && fileSize() > 0; }
    // Whether the index can be kept between loads.
    virtual bool canKeepIndex() const { return canStream(); }
    // A gzip reader's file: whether it is inflated, and the length of its
    // text once read whole; the kept index of a gzip run has its access points.
    virtual bool inflates() const { return false; }
    virtual std::uint64_t textLength() const { return 0; }
    // Why a run this reader loads keeps no index, when canKeepIndex() is false.
    virtual std::string whyNoIndexKept() const { return "only runs read from a file are indexed"; }
    // This load keeps its index, or opens the run from a kept one.
    bool keepsIndex() const { return keepWanted_; }
    // Before a load: it keeps its index when the user asks for that, the run
    // is fresh and can keep one (when it cannot, the notice says why).
    void decideKeeping(bool fresh);
    // The run's kept index, when there is one sound for the files as they are
    // `now` and of this kind of run; otherwise the notice says why none is used.
    enum class KeptOutcome { NotUsed, Opened, Failed };
    bool findKeptRun(const std::string& absoluteName, const FileIdentity& now, bool dump, KeptRun& run);
    // A run opened from its kept index takes its maxima and says so.
    void takeKeptMaxima(const KeptRun& run);
    void noteOpenedFromKeptIndex(ParticleSystem& system);
    // Writes the index of a whole parse with the data maxima, and says so.
    void keepRun(KeptRun& run);
    bool openingKeptRun() const { return openingKept_; }
    // What reads a streamed run's frames back by the index, which the load
    // goes on filling; `framesFit` frames fit the budget. The plain file's
    // text by its spans here.
    virtual std::unique_ptr<FrameSource> frameSource(const std::shared_ptr<FrameIndex>& index, std::uint64_t framesFit);
    // Called once the whole input is parsed, before it is closed: a reader
    // still indexing what it read finishes here.
    virtual void finishInput() {}
    // Why a run of n particles cannot be loaded within the memory budget;
    // empty when it can.
    std::string budgetRefusal(int n) const;
    // Starts a job whose worker runs `work`, then sets `finished`.
    bool startJob(ParticleSystem& system, const std::string& name, std::function<void()> work);
    void setFailure(std::string text) { failure_ = std::move(text); }
    void setNotice(std::string text) { notice_ = std::move(text); }
    void addNotice(const std::string& text) { notice_ += (notice_.empty() ? "" : "  ") + text; }
    // Records why the parse failed (with the input's own error, if any),
    // closes the input and returns false.
    bool fail(const std::string& text);
    // Starts a parse: no failure yet.
    void clearFailure()
    {
        failure_.clear();
        notice_.clear();
        inputError_.clear();
    }
    // The input ended with a read error rather than at its end.
    bool inputDamaged() const { return inputDamaged_; }
    // Where the current line starts in the (inflated) input.
    std::uint64_t lineOffset() const;
    // Our own format's angular velocities are in the particle's frame and
    // are turned into the world's after a load; a dump's already are.
    bool bodyFrameRates = true;
    // Why the input ended early (a read error), or why open failed.
    void setInputError(std::string text) { inputError_ = std::move(text); }
    void setFileSize(std::uint64_t size) { fileSize_.store(size, std::memory_order_relaxed); }
    void setBytesRead(std::uint64_t n) { bytesRead_.store(n, std::memory_order_relaxed); }
    // Called with every block taken from the input; plain files count it.
    virtual void noteConsumed(std::size_t n) { bytesRead_.fetch_add(n, std::memory_order_relaxed); }
    // Cancels a running job and waits for it. Every destructor of a reader
    // with members of its own calls this first, while they still exist.
    void abandonJob();
    // A cancel asked for, or the reader is being destroyed.
    bool stopWanted() { return takeCancel() || abandoned_; }
    void report(LoadPhase phase, int count)
    {
        if (progressHook)
            progressHook(phase, count);
    }

    DataLock& dataLock;

private:
    bool refill();
    bool takeCancel() { return cancelRequested.exchange(false); }
    bool findHeader();
    bool createParticles(ParticleSystem& system, int n);
    void startIndex(ParticleSystem& system, const std::string& name, bool fresh, bool quaternions, FrameSpan firstSpan);
    // Lets the store stream, reading frames back by the index.
    void allowStreaming(FrameStore& store, const std::shared_ptr<FrameIndex>& index);
    // The kept index (KeptIndex.h), when the user asks for it: a fresh load
    // of a run that can stream opens from it when it is sound for the file
    // as it is now, and otherwise keeps the index of its whole parse.
    KeptOutcome openFromKeptIndex(ParticleSystem& system, const std::string& name);
    bool keptFramesRead(const KeptRun& run, std::string& why);
    bool openKeptRun(ParticleSystem& system, const KeptRun& run);
    void keepIndex(ParticleSystem& system);
    struct StoreState {
        int stored;
        bool failed = false;
        bool cancelled = false;
    };
    bool readFrames(ParticleSystem& system, int n, bool quaternions, FirstFrame& first, double firstTime);
    bool readFramesParallel(ParticleSystem& system, int n, bool quaternions, FirstFrame& first, double firstTime);
    bool storeFrame(ParticleSystem& system, int n, bool quaternions, FramePipe::Frame& frame, StoreState& state);
    bool readFrameLines(int n, int columns, float* values);
    // Why the current line cannot be the next line of a frame (the header of
    // frame `frame` when `header`); empty when it can.
    std::string lineFault(bool header, int frame, int n) const;
    bool commitFrame(ParticleSystem& system, int n, bool quaternions, double time, const float* values);
    void orientTile(ParticleSystem& system, int first, int last, int frames);
    void loadSurfaceMaps(ParticleSystem& system, const std::string& name, int resolution);

    bool parallelParse_ = true;
    // A fresh load turns the rows of the parallel parse as they are parsed,
    // on both threads; the pass after the load then turns only the frames
    // before `orientedFrom_`.
    bool orientWhileParsing_ = false;
    int orientedFrom_ = 0;
    std::size_t parseBlock_ = std::size_t(1) << 18;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::uint64_t bufferStart_ = 0;  // where buffer_ starts in the input
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool sourceDone_ = false;
    bool inputDamaged_ = false;  // the input ended with a read error
    std::atomic<bool> abandoned_{false};
    bool atEnd_ = false;
    bool lineCut_ = false;
    std::uint64_t lineBreaks_ = 0;  // consumed so far
    std::uint64_t lineNumber_ = 0;
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<std::uint64_t> fileSize_{0};
    std::string failure_;
    std::string notice_;
    std::string inputError_;
    std::shared_ptr<FrameIndex> index_;  // a fresh load's, while it can stream
    bool keepWanted_ = false;            // this load keeps its index
    bool openingKept_ = false;           // the run is being opened from its kept index
    bool wholeFile_ = false;             // the parse reached the end of the file
    std::thread worker_;
};
