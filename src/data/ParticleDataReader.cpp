#include "data/ParticleDataReader.h"

#include "data/AxisRotation.h"
#include "data/DataMaxima.h"
#include "data/FrameCache.h"
#include "data/FrameIndex.h"
#include "data/FramePipe.h"
#include "data/MemoryBudget.h"
#include "data/NumberParse.h"
#include "data/ParticleSpacing.h"
#include "data/ParticleSystem.h"
#include "data/SafeFile.h"
#include "data/TextFrameSource.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <new>
#include <semaphore>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
// Parsing and storing yield to the interface, and to a gzip reader's
// inflating thread, which then gets a core of its own.
void lowerThreadPriority()
{
    int tid = static_cast<int>(::gettid());
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0 && nice < 2)
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 2);
}

constexpr std::size_t kBlockSize = 1 << 20;
// Particles turned by one thread between two looks at the cancel flag.
constexpr int kOrientTile = 1024;
constexpr float kDefaultRadius = 0.005591f;

bool startsWithStar(std::string_view line)
{
    return !line.empty() && line[0] == '*';
}

// Why line `number` cannot come next in a run of n particle lines a frame:
// a piece of an over-long line, a particle line where the header of frame
// `frame` belongs (`headerDue`) or a header inside that frame. Empty when it can.
std::string frameLineFault(std::uint64_t number, bool cut, bool headerDue, bool header, int frame, int n,
                           std::size_t limit)
{
    const std::string at = "Line " + std::to_string(number);
    if (cut)
        return at + " is longer than " + std::to_string(limit) + " characters";
    if (headerDue && !header)
        return at + " is not the header of frame " + std::to_string(frame) + " (a line starting with \"*\" after the " +
            std::to_string(n) + " particle lines of frame " + std::to_string(frame - 1) + ")";
    if (!headerDue && header)
        return at + " starts with \"*\" inside frame " + std::to_string(frame) + ", which should have " +
            std::to_string(n) + " particle lines";
    return {};
}

// The frame time starts at a header's third character.
double headerTime(std::string_view header)
{
    double time = 0;
    if (header.size() > 2)
        parseDouble(header.data() + 2, header.data() + header.size(), time);
    return time;
}

// The numbers of one particle line into a row of 13 floats.
void parseRow(std::string_view line, int columns, float* row)
{
    const char* p = line.data();
    const char* end = p + line.size();
    for (int c = 0; c < columns; ++c)
        p = parseFloat(p, end, row[c]);
}

// The parallel parse: text in blocks of whole lines, parsed on two threads,
// stored in order by the job's thread.
constexpr int kBlocksInFlight = 6;
// Position, orientation, velocity, angular velocity as read (the maxima are
// taken from it), normal, angular velocity as stored.
constexpr std::size_t kRowFloats = 19;

struct LineRef {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t breaks;  // line breaks in the block before it
    bool cut;              // a piece of a line longer than the limit
};

struct TextBlock {
    enum class State { Free, Filled, Parsing, Parsed };
    std::vector<char> text;
    std::size_t size = 0;     // bytes of the block in `text`
    std::uint64_t start = 0;  // where `text` starts in the input
    bool last = false;        // the end of the input
    bool damaged = false;     // the input ended with a read error
    std::vector<LineRef> lines;
    std::uint32_t breaks = 0;  // line breaks in the whole block
    std::vector<float> rows;   // kRowFloats per line, as stored
    bool failed = false;       // memory ran out
    State state = State::Free;
};

// A line up to the limit, not counting the CR of a CR LF.
bool withinLimit(const char* start, const char* lf, std::size_t limit)
{
    const std::size_t length = static_cast<std::size_t>(lf - start);
    return length <= limit || (length == limit + 1 && start[limit] == '\r');
}

// The lines of a block as readLine finds them: a block starts where a line
// (or a piece of an over-long one) starts, and ends after a line break, at a
// piece's end, or at the end of the input (`last`).
template <typename Fn>
void forEachLine(const char* text, std::size_t size, std::size_t limit, bool last, bool damaged, Fn&& fn)
{
    const char* p = text;
    const char* end = text + size;
    while (p < end) {
        const std::size_t available = static_cast<std::size_t>(end - p);
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::min(available, limit + 2)));
        const char* start = p;
        std::size_t length;
        bool cut = false;
        if (lf && withinLimit(p, lf, limit)) {
            length = static_cast<std::size_t>(lf - p);
            p = lf + 1;
        } else if (lf || available > limit + 1 || (!last && available >= limit)) {
            length = limit;
            p += limit;
            cut = true;
        } else if (last && !damaged) {
            length = available;
            p = end;
        } else {
            return;
        }
        if (length > 0 && start[length - 1] == '\r')
            --length;
        if (length == 0 || start[0] == '\0' || start[0] == '\r')
            continue;
        fn(start, length, cut);
    }
}

// Where a full block is cut: after its last line break, or, with none, at
// the end of the last whole piece (no line break there either).
std::size_t blockCut(const char* text, std::size_t size, std::size_t limit)
{
    const void* lf = ::memrchr(text, '\n', size);
    if (lf)
        return static_cast<std::size_t>(static_cast<const char*>(lf) - text) + 1;
    return (size - 1) / limit * limit;
}

// One parsed line in the layout the frame store keeps: position, the
// orientation as angle and axis, velocity, angular velocity. The same steps
// as ParticleRecord::appendFrame takes.
void storedRow(const float* r, bool quaternions, float* out)
{
    float q[4];
    const float* rates;
    if (quaternions) {
        unitQuaternion(r + 3, q);
        rates = r + 7;
    } else {
        quaternionFromEuler({r[3], r[4], r[5]}, q);
        rates = r + 6;
    }
    Orientation o = orientationFromQuaternion(q);
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
    out[3] = o.angle, out[4] = o.x, out[5] = o.y, out[6] = o.z;
    for (int c = 0; c < 6; ++c)
        out[7 + c] = rates[c];
}

// The particle's normal (its turned y axis) from its orientation, and the
// angular velocity turned from the particle's frame into the world's.
void orientRow(const float* orientation, Vec3& spin, Vec3& normal, bool turnSpin)
{
    const float* o = orientation;
    double r[3][3];
    degreeRotation(o[0], o[1], o[2], o[3], r);
    normal = {static_cast<float>(r[0][1]), static_cast<float>(r[1][1]), static_cast<float>(r[2][1])};
    if (!turnSpin)
        return;
    double wx = spin.x, wy = spin.y, wz = spin.z;
    spin.x = static_cast<float>(r[0][0] * wx + r[0][1] * wy + r[0][2] * wz);
    spin.y = static_cast<float>(r[1][0] * wx + r[1][1] * wy + r[1][2] * wz);
    spin.z = static_cast<float>(r[2][0] * wx + r[2][1] * wy + r[2][2] * wz);
}

// One stored row (see storedRow) into a frame's arrays at the particle's column.
void putRow(const FrameArrays& a, int column, const float* r)
{
    a.positions[column] = {r[0], r[1], r[2]};
    std::memcpy(a.orientations + 4 * column, r + 3, 4 * sizeof(float));
    a.velocities[column] = {r[7], r[8], r[9]};
    a.angularVelocities[column] = {r[10], r[11], r[12]};
}

int countTokens(std::string_view line)
{
    int tokens = 0;
    bool inToken = false;
    for (char c : line) {
        bool delimiter = c == ' ' || c == '\t' || c == '\n';
        if (!delimiter && !inToken)
            ++tokens;
        inToken = !delimiter;
    }
    return tokens;
}
}  // namespace

ParticleDataReader::ParticleDataReader(DataLock& lock) : dataLock(lock) {}

ParticleDataReader::~ParticleDataReader()
{
    abandonJob();
    if (fd_ >= 0)
        ::close(fd_);
}

void ParticleDataReader::abandonJob()
{
    if (!worker_.joinable())
        return;
    abandoned_ = true;
    requestCancel();
    worker_.join();
}

// ---- line operations ----

bool ParticleDataReader::open(const std::string& name)
{
    close();
    if (name.empty())
        return false;
    std::string why;
    int fd = openRegularFile(name, why);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        setInputError(why);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    fd_ = fd;
    setBytesRead(0);
    setFileSize(static_cast<std::uint64_t>(st.st_size));
    return true;
}

void ParticleDataReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    begin_ = end_ = 0;
    bufferStart_ = 0;
    sourceDone_ = false;
    inputDamaged_ = false;
    atEnd_ = false;
    lineCut_ = false;
    lineBreaks_ = 0;
    lineNumber_ = 0;
    line = {};
}

std::size_t ParticleDataReader::readBytes(char* destination, std::size_t capacity)
{
    if (fd_ < 0)
        return 0;
    for (;;) {
        ssize_t n = ::read(fd_, destination, capacity);
        if (n > 0)
            return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            setInputError(std::strerror(errno));
        return 0;
    }
}

bool ParticleDataReader::refill()
{
    if (sourceDone_)
        return false;
    if (buffer_.empty())
        buffer_.resize(kBlockSize);
    std::size_t rest = end_ - begin_;
    bufferStart_ += begin_;
    if (begin_ > 0 && rest > 0)
        std::memmove(buffer_.data(), buffer_.data() + begin_, rest);
    begin_ = 0;
    end_ = rest;
    std::size_t n = readBytes(buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0) {
        sourceDone_ = true;
        inputDamaged_ = !inputError_.empty();
        return false;
    }
    end_ += n;
    noteConsumed(n);
    return true;
}

void ParticleDataReader::readLine()
{
    const std::size_t limit = lineLimit();
    for (;;) {
        std::size_t available = end_ - begin_;
        const char* start = buffer_.data() + begin_;
        const char* lf = available > 0
            ? static_cast<const char*>(std::memchr(start, '\n', std::min(available, limit + 2)))
            : nullptr;
        std::size_t length;
        if (lf && withinLimit(start, lf, limit)) {
            length = static_cast<std::size_t>(lf - start);
            begin_ += length + 1;
            lineNumber_ = lineCut_ ? lineNumber_ : lineBreaks_ + 1;
            ++lineBreaks_;
            lineCut_ = false;
        } else if (lf || available > limit + 1) {
            length = limit;  // an over-long line comes back in pieces
            begin_ += length;
            lineNumber_ = lineCut_ ? lineNumber_ : lineBreaks_ + 1;
            lineCut_ = true;
        } else if (refill()) {
            continue;
        } else if (available > 0 && !inputDamaged_) {
            length = available;  // a last line without a line break is still a line
            begin_ = end_;
            lineNumber_ = lineCut_ ? lineNumber_ : lineBreaks_ + 1;
            lineCut_ = false;
        } else {
            atEnd_ = true;
            line = {};
            return;
        }
        if (length > 0 && start[length - 1] == '\r')
            --length;
        if (length == 0 || start[0] == '\0' || start[0] == '\r')
            continue;
        line = std::string_view(start, length);
        return;
    }
}

// ---- the job ----

bool ParticleDataReader::startJob(ParticleSystem& system, const std::string& name, std::function<void()> work)
{
    if (name.empty() || name.size() >= PATH_MAX || running || !finished)
        return false;
    if (worker_.joinable())
        worker_.join();
    finished = false;
    cancelRequested = false;
    target = &system;
    fileName = name;
    running = true;
    try {
        worker_ = std::thread([this, work = std::move(work)] {
            work();
            finished = true;
        });
    } catch (const std::system_error&) {
        running = false;
        finished = true;
        return false;
    }
    return true;
}

bool ParticleDataReader::startFreshLoad(ParticleSystem& system, const std::string& name)
{
    return startJob(system, name, [this] {
        running = false;
        {
            std::lock_guard<DataLock> hold(dataLock);
            target->reset();
            resetDataMaxima();
        }
        orientWhileParsing_ = true;
        orientedFrom_ = INT_MAX;
        parseDataFile(*target, fileName);
        orientationPass(*target);
    });
}

bool ParticleDataReader::startAdditionalLoad(ParticleSystem& system, const std::string& name)
{
    return startJob(system, name, [this] {
        running = false;
        orientWhileParsing_ = false;
        parseDataFile(*target, fileName);
    });
}

// ---- the parse ----

bool ParticleDataReader::fail(const std::string& text)
{
    setFailure(inputError_.empty() ? text + "." : text + ": " + inputError_ + "");
    close();
    return false;
}

bool ParticleDataReader::findHeader()
{
    line = " ";
    while (!startsWithStar(line)) {
        if (atEnd())
            return false;
        readLine();
    }
    return true;
}

bool ParticleDataReader::createParticles(ParticleSystem& system, int n)
{
    FrameStore* store = createFrameStore(n);
    if (!store)
        return false;
    ParticleRecords records(store, n, kDefaultRadius);
    if (records.size() != static_cast<std::size_t>(n))
        return false;
    system.installParticles(std::move(records), store);
    return true;
}

// One pass: the first frame is parsed while its lines are counted (the
// count is the particle count), so no part of the file is read twice.
bool ParticleDataReader::parseDataFile(ParticleSystem& system, const std::string& name)
{
    clearFailure();
    if (name.empty())
        return fail("No file name given");
    if (!open(name))
        return fail("Cannot open \"" + name + "\"");
    wholeFile_ = false;
    switch (openFromKeptIndex(system, name)) {
    case KeptOutcome::Opened: close(); return true;
    case KeptOutcome::Failed: return false;
    case KeptOutcome::NotUsed: break;
    }
    report(LoadPhase::Counting, 0);
    bool found = findHeader();
    resetDataMaxima();
    dataMaxFieldVector = 0.0f;
    if (!found)
        return fail("No frame header (a line starting with \"*\") in \"" + name + "\"");
    double time = headerTime(line);
    FrameSpan firstSpan{lineOffset(), 0};
    readLine();
    // The first particle line's token count chooses the layout of the file.
    bool quaternions = countTokens(line) == 13;
    FirstFrame first;
    while (!startsWithStar(line) && !atEnd()) {
        if (lineCut_)
            return fail(lineFault(false, 1, 0));
        float* row = first.nextRow();
        if (!row)
            return fail("Not enough memory for the first frame");
        parseRow(line, quaternions ? 13 : 12, row);
        firstSpan.end = lineOffset() + line.size();
        readLine();
    }
    if (inputDamaged_)
        return fail("\"" + name + "\" is damaged inside its first frame");
    int n = first.rows();
    {
        std::lock_guard<DataLock> hold(dataLock);
        int m = system.particleCount();
        if (m > 0 && n != m)
            return fail("\"" + name + "\" has " + std::to_string(n) + " particles per frame; the loaded run has " +
                        std::to_string(m));
        if (m <= 0 && n < 1)
            return fail("The first frame of \"" + name + "\" holds no particle lines");
        if (m > 0 && system.frameStore()->streaming())
            return fail("Frames cannot be added to a run streamed from disk");
        const std::string refusal = m <= 0 ? budgetRefusal(n) : std::string();
        if (!refusal.empty())
            return fail(refusal);
        if (m <= 0 && !createParticles(system, n))
            return fail("Not enough memory for " + std::to_string(n) + " particles");
        startIndex(system, name, m <= 0, quaternions, firstSpan);
    }
    if (!readFrames(system, n, quaternions, first, time))
        return false;
    if (inputDamaged_)
        return fail("\"" + name + "\" is damaged after frame " + std::to_string(system.frameCount()));
    finishInput();
    close();
    keepIndex(system);
    return true;
}

// ---- streaming ----

// Besides the frames, a run keeps a record and a few flags per particle.
std::uint64_t ParticleDataReader::particleBytes(int n)
{
    return static_cast<std::uint64_t>(std::max(n, 0)) * (sizeof(ParticleRecord) + 16);
}

std::string streamingBudgetRefusal(int n, bool presence)
{
    const std::uint64_t least = ParticleDataReader::particleBytes(n) + FrameStore::leastStreamingBudget(n, presence);
    const std::uint64_t budget = MemoryBudget::bytes();
    if (budget >= least)
        return {};
    return "The memory budget of " + MemoryBudget::megabytesText(budget) + " is too small for frames of " +
        std::to_string(n) + " particles; the least that works is " + MemoryBudget::megabytesText(least);
}

std::string ParticleDataReader::budgetRefusal(int n) const
{
    return canStream() ? streamingBudgetRefusal(n) : std::string();
}

// A fresh load indexes its frames, so that a run over the budget can be read
// back frame by frame; frames added to a run are never streamed. The file is
// named absolutely: the working folder may change while the run is viewed.
void ParticleDataReader::startIndex(ParticleSystem& system, const std::string& name, bool fresh, bool quaternions,
                                    FrameSpan firstSpan)
{
    index_.reset();
    FrameStore* store = system.frameStore();
    auto index = std::make_shared<FrameIndex>();
    std::error_code error;
    index->fileName = std::filesystem::absolute(name, error).string();
    if (!fresh || !canStream() || error || !fileIdentity(index->fileName, index->identity) ||
        !index->spans.push_back(firstSpan)) {
        store->allowStreaming(0, dataLock, nullptr);
        return;
    }
    index->particles = system.particleCount();
    index->quaternions = quaternions;
    index_ = index;
    allowStreaming(*store, index);
}

void ParticleDataReader::allowStreaming(FrameStore& store, const std::shared_ptr<FrameIndex>& index)
{
    const std::uint64_t fixed = particleBytes(index->particles);
    const std::uint64_t budget = MemoryBudget::bytes();
    const std::uint64_t frameBudget = budget > fixed ? budget - fixed : 0;
    store.allowStreaming(frameBudget, dataLock, frameSource(index, frameBudget / store.frameBytes()));
}

std::unique_ptr<FrameSource> ParticleDataReader::frameSource(const std::shared_ptr<FrameIndex>& index, std::uint64_t)
{
    return std::make_unique<TextFrameSource>(
        index, lineLimit(),
        std::make_unique<PlainFileBytes>(
            std::make_shared<const std::vector<IndexedFile>>(1, IndexedFile{index->fileName, index->identity})));
}

std::uint64_t ParticleDataReader::lineOffset() const
{
    return bufferStart_ + static_cast<std::uint64_t>(line.data() - buffer_.data());
}

std::size_t FrameTextParse::chunk(std::string_view text, bool last, const FrameArrays& into)
{
    const int columns = quaternions ? 13 : 12;
    return forEachWholeLine(text, last, lineLimit, [&](std::string_view line) {
        if (row < 0)
            header = line[0] == '*';
        if (row >= 0 && row < particles) {
            float raw[13] = {};
            float stored[13];
            parseRow(line, columns, raw);
            storedRow(raw, quaternions, stored);
            putRow(into, row, stored);
        }
        ++row;
    });
}

std::size_t forEachWholeLine(std::string_view text, bool last, std::size_t lineLimit,
                             const std::function<void(std::string_view)>& line)
{
    const std::size_t used = last || text.empty() ? text.size() : blockCut(text.data(), text.size(), lineLimit);
    forEachLine(text.data(), used, lineLimit, last, false,
                [&](const char* start, std::size_t length, bool) { line(std::string_view(start, length)); });
    return used;
}

int parseFrameText(std::string_view text, bool quaternions, std::size_t lineLimit, const FrameArrays& into,
                   int particles)
{
    FrameTextParse parse{quaternions, lineLimit, particles};
    parse.chunk(text, true, into);
    return parse.lines();
}

std::string ParticleDataReader::lineFault(bool header, int frame, int n) const
{
    return frameLineFault(lineNumber_, lineCut_, header, startsWithStar(line), frame, n, lineLimit());
}

bool ParticleDataReader::readFrameLines(int n, int columns, float* values)
{
    for (int i = 0; i < n; ++i) {
        if (atEnd() || lineCut_ || startsWithStar(line))
            return false;
        parseRow(line, columns, values + static_cast<std::size_t>(i) * 13);
        readLine();
    }
    return true;
}

bool ParticleDataReader::commitFrame(ParticleSystem& system, int n, bool quaternions, double time, const float* values)
{
    if (!system.appendFrameTime(time))
        return false;
    for (int i = 0; i < n; ++i) {
        const float* r = values + static_cast<std::size_t>(i) * 13;
        ParticleRecord& record = system.record(i);
        Vec3 position{r[0], r[1], r[2]};
        int written;
        if (quaternions) {
            float q[4];
            unitQuaternion(r + 3, q);
            written = record.appendFrame(position, q, {r[7], r[8], r[9]}, {r[10], r[11], r[12]});
        } else {
            written = record.appendFrameEuler(position, {r[3], r[4], r[5]}, {r[6], r[7], r[8]}, {r[9], r[10], r[11]});
        }
        if (written < 0)
            return false;
    }
    // Frames of our format added to a dump's run hold every particle.
    FrameArrays a = system.frameStore()->arrays(system.frameCount());
    if (n > 0 && a.present) {
        std::memset(a.present, 1, static_cast<std::size_t>(n));
        system.notePresentCount(n);
    }
    return true;
}

// Stores one parsed frame under the lock; false when the load must stop
// (storing failed, or a cancel was asked for).
bool ParticleDataReader::storeFrame(ParticleSystem& system, int n, bool quaternions, FramePipe::Frame& frame,
                                    StoreState& state)
{
    // The run's first frame is measured before any picture shows it, so its
    // marker crosses start at the run's own size; the parse goes on meanwhile.
    const bool first = state.stored == 0;
    const double spacing = first ? typicalSpacing(frame.values.data(), static_cast<std::size_t>(n), 13) : 0;
    bool ok;
    {
        std::lock_guard<DataLock> hold(dataLock);
        ok = commitFrame(system, n, quaternions, frame.time, frame.values.data());
        if (ok && first)
            system.setParticleSpacing(spacing);
        if (ok)
            system.setFrameCount(++state.stored);
    }
    if (!ok) {
        state.failed = true;
        return false;
    }
    report(LoadPhase::FrameCommitted, state.stored);
    state.cancelled = stopWanted();
    return !state.cancelled;
}

// Parses frames on this thread while another stores them under the lock.
bool ParticleDataReader::readFrames(ParticleSystem& system, int n, bool quaternions, FirstFrame& first,
                                    double firstTime)
{
    if (parallelParse_)
        return readFramesParallel(system, n, quaternions, first, firstTime);
    const int columns = quaternions ? 13 : 12;
    FramePipe pipe(static_cast<std::size_t>(n) * 13);
    if (!pipe.ready())
        return fail("Not enough memory for a frame of " + std::to_string(n) + " particles");
    const int firstFrame = system.frameCount();
    StoreState state{firstFrame};
    auto storeNext = [&] {
        FramePipe::Frame* f = pipe.takeFull();
        bool go = f && storeFrame(system, n, quaternions, *f, state);
        if (f)
            pipe.recycle(f);
        if (f && !go)
            pipe.stop();
        return go;
    };
    lowerThreadPriority();
    std::thread storer;
    try {
        storer = std::thread([&] {
            lowerThreadPriority();
            while (storeNext()) {}
        });
    } catch (const std::system_error&) {
        // No thread to be had: this one stores each frame after parsing it.
    }
    auto publish = [&](FramePipe::Frame* frame) {
        pipe.publish(frame);
        return storer.joinable() || storeNext();
    };
    FramePipe::Frame* f = pipe.takeEmpty();
    first.copyTo(f->values.data());
    first = FirstFrame();
    f->time = firstTime;
    int parsed = firstFrame + 1;  // state.stored belongs to the storing thread
    bool truncated = false;
    bool go = publish(f);
    std::string fault;
    while (go && !atEnd()) {
        fault = lineFault(true, parsed + 1, n);
        if (!fault.empty())
            break;
        f = pipe.takeEmpty();
        if (!f)
            break;
        f->time = headerTime(line);
        readLine();
        if (!readFrameLines(n, columns, f->values.data())) {
            pipe.recycle(f);
            fault = lineFault(false, parsed + 1, n);
            truncated = fault.empty();
            break;
        }
        ++parsed;
        go = publish(f);
    }
    pipe.close();
    if (storer.joinable())
        storer.join();
    if (state.failed)
        return fail("Not enough memory for frame " + std::to_string(state.stored + 1));
    if (!fault.empty() && !state.cancelled && !inputDamaged_)
        return fail(fault);
    if (truncated && !state.cancelled) {
        cancelRequested = false;
        return fail("The file ends inside frame " + std::to_string(parsed + 1));
    }
    return true;
}

// After the first frame: this thread reads blocks of whole lines and stores
// their rows in order, a helper and this thread parse them. Frames are only
// counted once whole, under the lock, as before.
bool ParticleDataReader::readFramesParallel(ParticleSystem& system, int n, bool quaternions, FirstFrame& first,
                                            double firstTime)
{
    const int columns = quaternions ? 13 : 12;
    const std::size_t limit = lineLimit();
    StoreState state{system.frameCount()};
    // Each row's column, read once: the records are too large to visit per row.
    std::vector<int> columnOf;
    try {
        columnOf.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return fail("Not enough memory for frame " + std::to_string(state.stored + 1));
    }
    for (int i = 0; i < n; ++i)
        columnOf[static_cast<std::size_t>(i)] = system.record(i).index;
    // Frame by frame positions: a header line, then n particle lines.
    int assembling = state.stored + 1;  // the frame whose rows come next
    bool expectHeader = atEnd();
    double time = expectHeader ? 0.0 : headerTime(line);
    std::uint64_t frameStart = expectHeader ? 0 : lineOffset();
    std::uint64_t blockStream = bufferStart_ + begin_;  // where the next block starts in the input
    std::vector<char> carry(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
                            buffer_.begin() + static_cast<std::ptrdiff_t>(end_));
    begin_ = end_;
    bool inputDone = false;  // the block holding the end of the input is read

    TextBlock blocks[kBlocksInFlight];
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t filledSeq = 0, parseSeq = 0, commitSeq = 0;
    bool quit = false;

    auto parseBlock = [&](TextBlock& b) {
        std::size_t used = 0;
        const char* counted = b.text.data();
        b.breaks = 0;
        auto countBreaks = [&](const char* upTo) {
            for (const char* p = counted; (p = static_cast<const char*>(std::memchr(p, '\n', upTo - p))); ++p)
                ++b.breaks;
            counted = upTo;
        };
        try {
            b.lines.clear();
            forEachLine(b.text.data(), b.size, limit, b.last, b.damaged,
                        [&](const char* start, std::size_t length, bool cut) {
                            countBreaks(start);
                            if (used + kRowFloats > b.rows.size())
                                b.rows.resize(std::max<std::size_t>(2 * b.rows.size(), kRowFloats * 8192));
                            float raw[13] = {};
                            parseRow(std::string_view(start, length), columns, raw);
                            float* row = b.rows.data() + used;
                            storedRow(raw, quaternions, row);
                            Vec3 spin{row[10], row[11], row[12]}, normal{};
                            if (orientWhileParsing_)
                                orientRow(row + 3, spin, normal, bodyFrameRates);
                            row[13] = normal.x, row[14] = normal.y, row[15] = normal.z;
                            row[16] = spin.x, row[17] = spin.y, row[18] = spin.z;
                            used += kRowFloats;
                            b.lines.push_back({static_cast<std::uint32_t>(start - b.text.data()),
                                               static_cast<std::uint32_t>(length), b.breaks, cut});
                        });
            countBreaks(b.text.data() + b.size);
        } catch (const std::bad_alloc&) {
            b.failed = true;
        }
    };
    // Takes the next filled block to parse, if any; under the mutex.
    auto takeToParse = [&]() -> TextBlock* {
        if (parseSeq == filledSeq)
            return nullptr;
        TextBlock& b = blocks[parseSeq++ % kBlocksInFlight];
        b.state = TextBlock::State::Parsing;
        return &b;
    };
    auto parseTaken = [&](std::unique_lock<std::mutex>& hold, TextBlock* b) {
        hold.unlock();
        parseBlock(*b);
        hold.lock();
        b->state = TextBlock::State::Parsed;
        changed.notify_all();
    };
    std::thread helper;
    try {
        helper = std::thread([&] {
            lowerThreadPriority();
            std::unique_lock<std::mutex> hold(mutex);
            for (;;) {
                changed.wait(hold, [&] { return quit || parseSeq < filledSeq; });
                if (quit)
                    return;
                parseTaken(hold, takeToParse());
            }
        });
    } catch (const std::system_error&) {
        // No helper to be had: this thread parses every block.
    }

    // Reads the next block: what the line reader held and what the last block
    // left come first, then the input, up to the block's size.
    std::size_t carryPos = 0;
    const bool streaming = fileSize() == 0;
    auto fillNext = [&] {
        TextBlock& b = blocks[filledSeq % kBlocksInFlight];
        b.failed = false;
        b.start = blockStream;
        try {
            b.text.resize(parseBlock_);
        } catch (const std::bad_alloc&) {
            b.failed = true;
        }
        std::size_t filled = 0;
        bool fromCarry = false;
        if (!b.failed && carryPos < carry.size()) {
            filled = std::min(b.text.size(), carry.size() - carryPos);
            std::memcpy(b.text.data(), carry.data() + carryPos, filled);
            carryPos += filled;
            fromCarry = true;
        }
        const bool carryLeft = carryPos < carry.size();
        bool ended = b.failed || (!carryLeft && sourceDone_);
        // From a pipe, what has come is parsed at once, as soon as it can be cut.
        bool cuttable = streaming && (filled > limit || std::memchr(b.text.data(), '\n', filled));
        while (!ended && !carryLeft && !cuttable && filled < b.text.size()) {
            std::size_t got = readBytes(b.text.data() + filled, b.text.size() - filled);
            if (got == 0) {
                ended = true;
                sourceDone_ = true;
                inputDamaged_ = !inputError_.empty();
                break;
            }
            noteConsumed(got);
            const char* fresh = b.text.data() + filled;
            filled += got;
            fromCarry = false;
            cuttable = streaming && (filled > limit || std::memchr(fresh, '\n', got));
        }
        if (ended) {
            b.size = filled;
            b.last = true;
            b.damaged = inputDamaged_;
            inputDone = true;
            blockStream += filled;
        } else {
            b.size = blockCut(b.text.data(), filled, limit);
            blockStream += b.size;
            b.last = false;
            b.damaged = false;
            const std::size_t tail = filled - b.size;
            if (fromCarry) {
                carryPos -= tail;  // the tail is still in the carry
            } else {
                carry.assign(b.text.begin() + static_cast<std::ptrdiff_t>(b.size),
                             b.text.begin() + static_cast<std::ptrdiff_t>(filled));
                carryPos = 0;
            }
        }
        std::lock_guard<std::mutex> hold(mutex);
        b.state = TextBlock::State::Filled;
        ++filledSeq;
        changed.notify_all();
    };
    // From a file, reads never wait: blocks are read ahead. From a pipe, a
    // read may wait for the writer, so everything read is stored first.
    auto fillAhead = [&] {
        while (!inputDone && filledSeq - commitSeq < (streaming ? 1u : std::uint64_t(kBlocksInFlight)))
            fillNext();
    };

    FrameStore* store = system.frameStore();
    FrameArrays arrays;
    DataMaximaTally tally;
    int row = 0;
    std::uint64_t lineBase = lineBreaks_;  // line breaks before the block being committed
    std::string fault;
    bool faultIsDamage = false;
    // Rows of one parsed block into the frames, in order; false when the load must stop.
    auto commitBlock = [&](TextBlock& b) {
        if (b.failed) {
            state.failed = true;
            return false;
        }
        std::unique_lock<DataLock> hold(dataLock);
        const float* rows = b.rows.data();
        for (const LineRef& ref : b.lines) {
            const float* r = rows;
            rows += kRowFloats;
            fault = frameLineFault(lineBase + ref.breaks + 1, ref.cut, expectHeader, b.text[ref.offset] == '*',
                                   assembling + 1, n, limit);
            // Text after damage is what the damage made of it: the damage is what to say.
            faultIsDamage = !fault.empty() && b.damaged;
            if (!fault.empty())
                return false;
            if (expectHeader) {
                time = headerTime(std::string_view(b.text.data() + ref.offset, ref.length));
                frameStart = b.start + ref.offset;
                expectHeader = false;
                row = 0;
                continue;
            }
            if (row == 0) {
                if (!store->addFrame(assembling)) {
                    state.failed = true;
                    return false;
                }
                arrays = store->arrays(assembling);
                tally = DataMaximaTally();
            }
            const int column = columnOf[static_cast<std::size_t>(row)];
            putRow(arrays, column, r);
            arrays.angularVelocities[column] = {r[16], r[17], r[18]};  // as turned by the parse
            arrays.normals[column] = {r[13], r[14], r[15]};
            tally.raise({r[0], r[1], r[2]}, {r[7], r[8], r[9]}, {r[10], r[11], r[12]});
            if (++row < n)
                continue;
            // The frame is whole.
            if (index_ && !index_->spans.push_back({frameStart, b.start + ref.offset + ref.length})) {
                state.failed = true;
                return false;
            }
            if (!system.appendFrameTime(time)) {
                state.failed = true;
                return false;
            }
            for (int i = 0; i < n; ++i)
                system.record(i).frameCount.store(assembling + 1, std::memory_order_release);
            if (arrays.present) {
                std::memset(arrays.present, 1, static_cast<std::size_t>(n));
                system.notePresentCount(n);
            }
            raiseDataMaxima(tally);
            system.setFrameCount(++state.stored);
            ++assembling;
            expectHeader = true;
            hold.unlock();
            report(LoadPhase::FrameCommitted, state.stored);
            state.cancelled = stopWanted();
            if (state.cancelled)
                return false;
            hold.lock();
        }
        return true;
    };

    lowerThreadPriority();
    bool go = true;
    {
        // The first frame is stored while the helper parses the first blocks.
        ParticleFrame firstValues;
        firstValues.values = ZeroedArray<float>(static_cast<std::size_t>(n) * 13);
        if (firstValues.values.data()) {
            first.copyTo(firstValues.values.data());
            first = FirstFrame();
            firstValues.time = firstTime;
            if (!streaming)
                fillAhead();
            go = storeFrame(system, n, quaternions, firstValues, state);
            if (orientWhileParsing_)
                orientedFrom_ = state.stored;
            // The next frame's header, already read, is a piece of an over-long line.
            if (go && lineCut_) {
                fault = lineFault(true, state.stored + 1, n);
                go = false;
            }
            if (go)
                fillAhead();
        } else {
            state.failed = true;
            go = false;
        }
    }
    while (go && commitSeq < filledSeq) {
        TextBlock& b = blocks[commitSeq % kBlocksInFlight];
        {
            std::unique_lock<std::mutex> hold(mutex);
            while (b.state != TextBlock::State::Parsed) {
                if (TextBlock* other = takeToParse())
                    parseTaken(hold, other);
                else
                    changed.wait(hold);
            }
        }
        go = commitBlock(b);
        lineBase += b.breaks;
        {
            std::lock_guard<std::mutex> hold(mutex);
            b.state = TextBlock::State::Free;
            ++commitSeq;
        }
        if (go)
            fillAhead();
    }
    {
        std::lock_guard<std::mutex> hold(mutex);
        quit = true;
    }
    changed.notify_all();
    if (helper.joinable())
        helper.join();
    if (state.failed)
        return fail("Not enough memory for frame " + std::to_string(state.stored + 1));
    if (faultIsDamage)
        inputDamaged_ = true;
    else if (!fault.empty())
        return fail(fault);
    if (!expectHeader && !state.cancelled && !faultIsDamage) {
        cancelRequested = false;
        return fail("The file ends inside frame " + std::to_string(assembling + 1));
    }
    wholeFile_ = go;
    return true;
}

// ---- orientation pass ----

// World-frame angular velocities and normals for particles [first, last) in
// frames [0, frames). Frame-major within the tile so memory is walked in order.
void orientFrame(const FrameArrays& a, int first, int last, bool bodyFrameRates)
{
    // A particle not in the frame stays zero (and its memory untouched).
    for (int p = first; p < last; ++p)
        if (!a.present || a.present[p])
            orientRow(a.orientations + 4 * p, a.angularVelocities[p], a.normals[p], bodyFrameRates);
}

void ParticleDataReader::orientTile(ParticleSystem& system, int first, int last, int frames)
{
    FrameStore* store = system.frameStore();
    for (int f = 0; f < frames; ++f)
        orientFrame(store->arrays(f), first, last, bodyFrameRates);
}

// Particles are turned a pair of tiles at a time, one tile on this thread and
// one on a helper, under the lock so a picture never shows half-turned values.
void ParticleDataReader::orientationPass(ParticleSystem& system)
{
    int n = system.particleCount();
    const int frames = std::min(system.frameCount(), orientedFrom_);
    if (n <= 0 || frames <= 0 || !system.frameStore())
        return;
    // Streamed: the frames in memory now that the parse left unturned;
    // those read back come turned.
    if (FrameCache* cache = system.frameStore()->streaming()) {
        std::lock_guard<DataLock> hold(dataLock);
        cache->turnLoadedFrames([&](int frame, const FrameArrays& a) {
            if (frame < frames)
                orientFrame(a, 0, n, bodyFrameRates);
        });
        return;
    }
    std::binary_semaphore go{0}, done{0};
    bool quit = false;
    int helperFirst = 0, helperLast = 0;
    std::thread helper;
    try {
        if (n > kOrientTile)
            helper = std::thread([&] {
                for (go.acquire(); !quit; go.acquire()) {
                    orientTile(system, helperFirst, helperLast, frames);
                    done.release();
                }
            });
    } catch (const std::system_error&) {
        // No helper to be had: this thread turns both tiles.
    }
    for (int first = 0; first < n; first += 2 * kOrientTile) {
        int middle = std::min(n, first + kOrientTile), last = std::min(n, first + 2 * kOrientTile);
        {
            std::lock_guard<DataLock> hold(dataLock);
            bool shared = middle < last && helper.joinable();
            if (shared) {
                helperFirst = middle;
                helperLast = last;
                go.release();
            }
            orientTile(system, first, shared ? middle : last, frames);
            if (shared)
                done.acquire();
        }
        report(LoadPhase::Orienting, last);
        if (stopWanted())
            break;
    }
    quit = true;
    if (helper.joinable()) {
        go.release();
        helper.join();
    }
}
