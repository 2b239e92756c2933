#include "data/GzParticleDataReader.h"

#include "data/SafeFile.h"

#include "data/GzipRandomAccess.h"
#include "data/ParticleSystem.h"
#include "data/TextFrameSource.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <isa-l/igzip_lib.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
constexpr std::size_t kInflateBlock = 1 << 20;
constexpr std::size_t kBlocksAhead = 4;
constexpr unsigned kGzInputBuffer = 1 << 18;

bool gzipMagic(const unsigned char* p)
{
    return p[0] == 0x1f && p[1] == 0x8b;
}

// read() that retries when interrupted; -1 on an error.
long readSome(int fd, unsigned char* to, std::size_t capacity)
{
    for (;;) {
        ssize_t n = ::read(fd, to, capacity);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}
}  // namespace

// One ISA-L inflate of a gzip member, with its input buffer.
struct IsalStream {
    inflate_state state{};
    std::vector<unsigned char> in = std::vector<unsigned char>(kGzInputBuffer);
    std::uint64_t fileRead = 0;  // bytes of the file read into `in` so far
    bool fileEnded = false;

    // The file offset of the next byte ISA-L has not consumed.
    std::uint64_t consumed() const { return fileRead - state.avail_in; }

    // Reads more of the file behind what is left; false at its end or on an error.
    bool more(int fd)
    {
        if (fileEnded)
            return false;
        std::size_t rest = state.avail_in;
        if (rest > 0 && state.next_in != in.data())
            std::memmove(in.data(), state.next_in, rest);
        long n = readSome(fd, in.data() + rest, in.size() - rest);
        state.next_in = in.data();
        if (n <= 0) {
            fileEnded = true;
            return false;
        }
        state.avail_in = static_cast<std::uint32_t>(rest + static_cast<std::size_t>(n));
        fileRead += static_cast<std::uint64_t>(n);
        return true;
    }
};

namespace {
// zlib names a stream opened on a descriptor "<fd:3>"; the user knows the file.
std::string withoutStreamName(const char* text)
{
    std::string_view message = text;
    if (message.starts_with("<fd:") && message.find(">: ") != std::string_view::npos)
        message.remove_prefix(message.find(">: ") + 3);
    return std::string(message);
}

// zlib's and ISA-L's streams, and the file ISA-L reads.
void closeInflaters(gzFile& gz, std::unique_ptr<GzipInflate>& zlib, int& isalFd, std::unique_ptr<IsalStream>& isal)
{
    if (gz)
        gzclose(gz);
    gz = nullptr;
    zlib.reset();
    if (isalFd >= 0)
        ::close(isalFd);
    isalFd = -1;
    isal.reset();
}
}  // namespace

bool isGzipFile(const std::string& name)
{
    unsigned char magic[2] = {0, 0};
    std::string why;
    const int fd = openRegularFile(name, why);
    const bool read = fd >= 0 && ::pread(fd, magic, 2, 0) == 2;
    if (fd >= 0)
        ::close(fd);
    return !read || gzipMagic(magic);
}

bool isGzipName(const std::string& name)
{
    return name.find(".gz") != std::string::npos;
}

GzParticleDataReader::GzParticleDataReader(DataLock& lock) : ParticleDataReader(lock) {}

GzParticleDataReader::~GzParticleDataReader()
{
    // The job uses this reader's stream: it must end before the stream goes.
    abandonJob();
    close();
}

bool GzParticleDataReader::open(const std::string& name)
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
    unsigned char magic[2] = {0, 0};
    bool gzip = ::pread(fd, magic, 2, 0) == 2 && gzipMagic(magic);
    // A long stream of a run that already streams, or whose index is kept,
    // records its points from the start, with zlib alone.
    const bool pointsAtOnce = gzip && nextPoints_ && static_cast<std::uint64_t>(st.st_size) > accessSpacing_ &&
        (runStreams() || keepsIndex());
    {
        std::lock_guard<std::mutex> hold(mutex_);
        used_.clear();
        blockStart_ = 0;
        produced_ = 0;
        consumed_ = 0;
        pointsIndex_ = gzip ? std::move(nextPoints_) : nullptr;
        otherBytes_ = nextOtherBytes_;
        ignoredBytes_ = 0;
        indexWanted_ = pointsAtOnce || (gzip && pointsIndex_ && keepsIndex());
        indexing_ = indexDone_ = false;
    }
    nextPoints_.reset();
    gzip_ = gzip;
    indexFd_ = gzip ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (gzip && inflaterChoice_ == Inflater::Isal && !pointsAtOnce) {
        isal_ = std::make_unique<IsalStream>();
        isal_inflate_init(&isal_->state);
        isal_->state.crc_flag = ISAL_GZIP;
        isalFd_ = fd;
        noteUsed("isa-l");
    } else if (!startZlib(fd, -1)) {
        setInputError("cannot start the gzip stream");
        return false;
    } else if (gzip) {
        noteUsed("zlib");
    }
    streamOpen_ = true;
    setBytesRead(0);
    setFileSize(S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0);
    stop_ = false;
    inflated_ = false;
    streamError_.clear();
    try {
        inflater_ = std::thread([this] { inflateAhead(); });
    } catch (const std::system_error&) {
        setInputError("cannot start the inflating thread");
        close();
        return false;
    }
    return true;
}

void GzParticleDataReader::stopInflating()
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (inflater_.joinable())
        inflater_.join();
    for (Block& b : ready_)
        spare_.push_back(std::move(b));
    ready_.clear();
    if (!current_.bytes.empty())
        spare_.push_back(std::move(current_));
    current_ = Block{};
    currentPos_ = 0;
}

void GzParticleDataReader::close()
{
    stopInflating();
    closeInflaters(gz_, zlib_, isalFd_, isal_);
    indexer_.reset();
    if (indexFd_ >= 0)
        ::close(indexFd_);
    indexFd_ = -1;
    streamOpen_ = false;
    ParticleDataReader::close();
}

// The inflating thread: fills spare blocks and queues them, at most
// kBlocksAhead at a time; switches to zlib with access points when they are due.
void GzParticleDataReader::inflateAhead()
{
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            changed_.wait(hold, [this] { return stop_ || indexDue() || (!inflated_ && ready_.size() < kBlocksAhead); });
            if (stop_)
                return;
            if (indexDue()) {
                indexing_ = true;
                hold.unlock();
                startIndexing();
                continue;
            }
            if (!spare_.empty()) {
                block = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (block.bytes.size() != kInflateBlock)
            block.bytes.resize(kInflateBlock);
        std::string error;
        long n = fillBlock(block.bytes.data(), error);
        block.size = n > 0 ? static_cast<std::size_t>(n) : 0;
        long long offset = indexer_ ? static_cast<long long>(indexer_->in())
            : zlib_                 ? static_cast<long long>(zlib_->in())
            : gz_                   ? static_cast<long long>(gzoffset(gz_))
            : isal_                 ? static_cast<long long>(isal_->consumed())
                                    : -1;
        std::lock_guard<std::mutex> hold(mutex_);
        blockStart_ += kInflateBlock;
        produced_ += block.size;
        if (block.size > 0)
            ready_.push_back(std::move(block));
        if (offset > 0) {
            setBytesRead(static_cast<std::uint64_t>(offset));
            consumed_ = static_cast<std::uint64_t>(offset);
        }
        if (n <= 0 || static_cast<std::size_t>(n) < kInflateBlock) {
            inflated_ = true;
            streamError_ = error;
            indexDone_ = indexer_ != nullptr;
        }
        changed_.notify_all();
    }
}

// Under mutex_: access points are wanted and not yet being recorded.
bool GzParticleDataReader::indexDue() const
{
    if (!pointsIndex_ || indexing_ || tooShortForPoints())
        return false;
    if (indexWanted_)
        return true;
    if (indexAbove_ == 0 || consumed_ == 0)
        return false;
    // The run's other files are taken to inflate as this one does.
    const double ratio = static_cast<double>(produced_) / static_cast<double>(consumed_);
    const double projected = inflated_ ? static_cast<double>(produced_) + static_cast<double>(otherBytes_) * ratio
                                       : static_cast<double>(fileSize() + otherBytes_) * ratio;
    return projected >= static_cast<double>(indexAbove_);
}

// Under mutex_: the stream's text ends (or, by the compressed size and the
// ratio so far, will end) before the first point, so that inflating it
// again would record none. Unknown before the first block, unless the
// compressed size alone passes the spacing.
bool GzParticleDataReader::tooShortForPoints() const
{
    if (inflated_)
        return produced_ <= accessSpacing_;
    if (consumed_ == 0)
        return fileSize() <= accessSpacing_;
    return static_cast<double>(fileSize()) * static_cast<double>(produced_) / static_cast<double>(consumed_) <=
        static_cast<double>(accessSpacing_);
}

bool GzParticleDataReader::runStreams() const
{
    return target->frameStore()->streaming() != nullptr;
}

// Under mutex_, on the job's thread: a run that streams needs its points,
// however the projection judged it.
void GzParticleDataReader::wantPointsOnceStreaming()
{
    if (pointsIndex_ && !indexWanted_ && runStreams()) {
        indexWanted_ = true;
        changed_.notify_all();
    }
}

void GzParticleDataReader::pointsOfNextStream(std::shared_ptr<FrameIndex> points, std::uint64_t otherBytes)
{
    nextPoints_ = std::move(points);
    nextOtherBytes_ = otherBytes;
}

void GzParticleDataReader::pointsDueAbove(std::uint64_t bytes)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        indexAbove_ = bytes;
    }
    changed_.notify_all();
}

bool GzParticleDataReader::stopping()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return stop_;
}

// zlib inflates the stream again from its start, recording access points, up
// to what was handed on (to its end when all of it was), and inflates the
// rest in its place.
void GzParticleDataReader::startIndexing()
{
    std::shared_ptr<FrameIndex> index;
    bool ended;
    std::uint64_t handedOn;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        index = pointsIndex_;
        ended = inflated_;
        handedOn = blockStart_;
    }
    auto inflate = std::make_unique<GzipInflate>(indexFd_);
    indexFd_ = -1;
    inflate->recordPoints(&index->accessPoints, accessSpacing_);
    bool ok = inflate->start();
    while (ok && (ended || inflate->out() < handedOn) && !inflate->ended() && inflate->error().empty()) {
        if (stopping())
            return;
        inflate->read(nullptr,
                      ended ? kInflateBlock : std::min<std::uint64_t>(kInflateBlock, handedOn - inflate->out()));
    }
    if (ended || !ok || inflate->out() != handedOn || !inflate->error().empty()) {
        // Nothing left to inflate, or zlib cannot go on where the other did:
        // the points recorded are all there will be.
        std::lock_guard<std::mutex> hold(mutex_);
        indexDone_ = true;
        changed_.notify_all();
        return;
    }
    if (!zlib_)
        noteUsed("zlib");
    closeInflaters(gz_, zlib_, isalFd_, isal_);
    indexer_ = std::move(inflate);
}

std::unique_ptr<FrameSource> GzParticleDataReader::frameSource(const std::shared_ptr<FrameIndex>& index,
                                                               std::uint64_t framesFit)
{
    if (!gzip_)
        return ParticleDataReader::frameSource(index, framesFit);
    auto source = std::make_unique<TextFrameSource>(index, lineLimit(), std::make_unique<GzipRandomAccess>(index));
    // A kept index brings its points.
    if (openingKeptRun())
        return source;
    const FrameSpan first = index->spans[0];
    const double frameText = static_cast<double>(first.end - first.start + 1);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        pointsIndex_ = index;
        indexAbove_ = static_cast<std::uint64_t>(std::max(1.0, 0.75 * static_cast<double>(framesFit) * frameText));
        indexWanted_ = indexWanted_ || keepsIndex();
    }
    changed_.notify_all();
    return source;
}

std::uint64_t GzParticleDataReader::textLength() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return gzip_ && inflated_ ? produced_ : 0;
}

// The points of a stream read to its end before they were due are recorded
// now; frames read back meanwhile are inflated from the start.
// Where the last member ended: zlib and ISA-L pass over bytes after it that
// are no gzip member, which the user is told of.
void GzParticleDataReader::noteStreamEnd(std::uint64_t end)
{
    std::lock_guard<std::mutex> hold(mutex_);
    ignoredBytes_ = gzip_ && fileSize() > end ? fileSize() - end : 0;
}

void GzParticleDataReader::finishInput()
{
    finishPoints();
    std::uint64_t ignored;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ignored = ignoredBytes_;
    }
    if (ignored > 0)
        addNotice(std::to_string(ignored) + " bytes after the end of its gzip stream were ignored.");
}

bool GzParticleDataReader::finishPoints()
{
    std::unique_lock<std::mutex> hold(mutex_);
    wantPointsOnceStreaming();
    // A load cancelled before the end of the stream keeps the points it has.
    while (!stop_ && inflated_ && (indexDue() || (indexing_ && !indexDone_))) {
        changed_.wait_for(hold, std::chrono::milliseconds(50));
        if (stopWanted())
            return false;
    }
    return true;
}

bool GzParticleDataReader::recordPointsOf(const std::string& name, FrameIndex& points)
{
    std::string why;
    const int fd = openRegularFile(name, why);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) <= accessSpacing_) {
        if (fd >= 0)
            ::close(fd);
        return true;
    }
    GzipInflate inflate(fd);
    inflate.recordPoints(&points.accessPoints, accessSpacing_);
    bool ok = inflate.start();
    while (ok && !inflate.ended() && inflate.error().empty()) {
        if (stopWanted())
            return false;
        ok = inflate.read(nullptr, kInflateBlock) > 0 || inflate.ended();
    }
    return true;
}

std::size_t GzParticleDataReader::readBytes(char* destination, std::size_t capacity)
{
    if (!streamOpen_)
        return 0;
    if (currentPos_ == current_.size) {
        std::unique_lock<std::mutex> hold(mutex_);
        if (!current_.bytes.empty())
            spare_.push_back(std::move(current_));
        current_ = Block{};
        currentPos_ = 0;
        wantPointsOnceStreaming();
        changed_.wait(hold, [this] { return !ready_.empty() || inflated_ || stop_; });
        if (ready_.empty()) {
            if (!streamError_.empty())
                setInputError(streamError_);
            return 0;
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
    }
    std::size_t n = std::min(capacity, current_.size - currentPos_);
    std::memcpy(destination, current_.bytes.data() + currentPos_, n);
    currentPos_ += n;
    return n;
}

void GzParticleDataReader::noteUsed(const char* inflater)
{
    std::lock_guard<std::mutex> hold(mutex_);
    used_.push_back(inflater);
}

std::string GzParticleDataReader::inflatersUsed() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    std::string list;
    for (const std::string& u : used_)
        list += (list.empty() ? "" : ", ") + u;
    return list;
}

// Takes the descriptor, also when it fails.
bool GzParticleDataReader::startZlib(int fd, long long offset)
{
    if (gzip_) {
        zlib_ = std::make_unique<GzipInflate>(fd);
        if (offset > 0 ? zlib_->startAtMember(static_cast<std::uint64_t>(offset)) : zlib_->start())
            return true;
        zlib_.reset();
        return false;
    }
    gz_ = gzdopen(fd, "rb");
    if (!gz_) {
        ::close(fd);
        return false;
    }
    gzbuffer(gz_, kGzInputBuffer);
    return true;
}

// ISA-L inflates into the block until it is full or the member ends.
GzParticleDataReader::IsalStop GzParticleDataReader::isalFill(char* out, std::size_t& filled)
{
    inflate_state& st = isal_->state;
    st.next_out = reinterpret_cast<std::uint8_t*>(out) + filled;
    st.avail_out = static_cast<std::uint32_t>(kInflateBlock - filled);
    for (;;) {
        if (st.block_state == ISAL_BLOCK_FINISH) {
            // The member is whole (its check and length were right). What
            // follows is another member, or trailing bytes zlib ignores.
            if (st.avail_in < 2)
                isal_->more(isalFd_);
            filled = kInflateBlock - st.avail_out;
            return st.avail_in >= 2 && gzipMagic(st.next_in) ? IsalStop::NextMember : IsalStop::End;
        }
        if (st.avail_out == 0) {
            filled = kInflateBlock;
            return IsalStop::Full;
        }
        if (st.avail_in < 64)
            isal_->more(isalFd_);
        const std::uint32_t out0 = st.total_out, in0 = st.avail_in;
        const isal_block_state state0 = st.block_state;
        if (isal_inflate(&st) != ISAL_DECOMP_OK)
            return IsalStop::Failed;
        // Nothing taken and nothing given: the member is cut short.
        if (st.total_out == out0 && st.avail_in == in0 && st.block_state == state0 && !isal_->more(isalFd_))
            return IsalStop::Failed;
    }
}

long GzParticleDataReader::fillBlock(char* out, std::string& error)
{
    if (indexer_) {
        const std::size_t n = indexer_->read(out, kInflateBlock);
        error = indexer_->error();
        if (indexer_->ended())
            noteStreamEnd(indexer_->in());
        return static_cast<long>(n);
    }
    std::size_t filled = 0;
    if (isal_) {
        IsalStop stop = isalFill(out, filled);
        if (stop == IsalStop::End)
            noteStreamEnd(isal_->consumed());
        if (stop == IsalStop::Full || stop == IsalStop::End)
            return static_cast<long>(filled);
        const int fd = isalFd_;
        isalFd_ = -1;
        const long long memberEnd = static_cast<long long>(isal_->consumed());
        isal_.reset();
        noteUsed("zlib");
        if (stop == IsalStop::NextMember) {
            // zlib goes on from the next member, behind what ISA-L put in the block.
            if (!startZlib(fd, memberEnd)) {
                error = "cannot start the gzip stream";
                return filled > 0 ? static_cast<long>(filled) : -1;
            }
        } else {
            // zlib reads the stream again from its start, past the blocks
            // already handed on, and so meets the damage as it always did.
            filled = 0;
            if (!startZlib(fd, 0)) {
                error = "cannot start the gzip stream";
                return -1;
            }
            for (std::uint64_t skipped = 0; skipped < blockStart_;) {
                const std::size_t got =
                    zlib_->read(nullptr, std::min<std::uint64_t>(kInflateBlock, blockStart_ - skipped));
                if (got == 0)
                    break;
                skipped += got;
            }
        }
    }
    const std::size_t want = kInflateBlock - filled;
    if (zlib_) {
        // Every byte inflated before damage is kept: the frames in it are whole.
        const std::size_t n = zlib_->read(out + filled, want);
        if (!zlib_->error().empty())
            error = zlib_->error();
        else if (zlib_->ended())
            noteStreamEnd(zlib_->in());
        return static_cast<long>(filled + n);
    }
    const int n = gzread(gz_, out + filled, static_cast<unsigned>(want));
    if (n < static_cast<int>(want)) {
        int code = Z_OK;
        const char* text = gzerror(gz_, &code);
        if (code != Z_OK && code != Z_STREAM_END)
            error = withoutStreamName(text);
    }
    return n < 0 ? -1 : static_cast<long>(filled) + n;
}
