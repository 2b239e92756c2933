#include "data/GzParticleDataReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
constexpr std::size_t kInflateBlock = 1 << 20;
constexpr std::size_t kBlocksAhead = 4;
constexpr unsigned kGzInputBuffer = 1 << 18;
}  // namespace

bool isGzipName(const std::string& name)
{
    return name.find(".gz") != std::string::npos;
}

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
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        setInputError(std::strerror(fd < 0 ? errno : EISDIR));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    gz_ = gzdopen(fd, "rb");
    if (!gz_) {
        ::close(fd);
        setInputError("cannot start the gzip stream");
        return false;
    }
    gzbuffer(gz_, kGzInputBuffer);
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
    if (gz_)
        gzclose(gz_);
    gz_ = nullptr;
    ParticleDataReader::close();
}

// The inflating thread: fills spare blocks and queues them, at most
// kBlocksAhead at a time.
void GzParticleDataReader::inflateAhead()
{
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            changed_.wait(hold, [this] { return stop_ || ready_.size() < kBlocksAhead; });
            if (stop_)
                return;
            if (!spare_.empty()) {
                block = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (block.bytes.size() != kInflateBlock)
            block.bytes.resize(kInflateBlock);
        int n = gzread(gz_, block.bytes.data(), static_cast<unsigned>(kInflateBlock));
        std::string error;
        if (n < static_cast<int>(kInflateBlock)) {
            // A short read is the end of the stream, or a damaged one.
            int code = Z_OK;
            const char* text = gzerror(gz_, &code);
            if (code != Z_OK && code != Z_STREAM_END)
                error = text;
        }
        block.size = n > 0 ? static_cast<std::size_t>(n) : 0;
        auto offset = gzoffset(gz_);
        std::lock_guard<std::mutex> hold(mutex_);
        if (block.size > 0)
            ready_.push_back(std::move(block));
        if (offset > 0)
            setBytesRead(static_cast<std::uint64_t>(offset));
        if (n <= 0 || static_cast<std::size_t>(n) < kInflateBlock) {
            inflated_ = true;
            streamError_ = error;
            changed_.notify_all();
            return;
        }
        changed_.notify_all();
    }
}

std::size_t GzParticleDataReader::readBytes(char* destination, std::size_t capacity)
{
    if (!gz_)
        return 0;
    if (currentPos_ == current_.size) {
        std::unique_lock<std::mutex> hold(mutex_);
        if (!current_.bytes.empty())
            spare_.push_back(std::move(current_));
        current_ = Block{};
        currentPos_ = 0;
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
