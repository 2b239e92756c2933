/*
 * Turns a gzip file into text through zlib, starting at its first byte, at a member or at an
 * access point further in. read() drives the work: fill() brings in compressed bytes, inflate()
 * stops at block boundaries, and the output goes into the sliding window and the running check
 * before a boundary may become a point. Checking the point started from and recording a new one
 * share one set of fields, so one waits for the other. One of the start calls must succeed before
 * read().
 */
#include "data/GzipInflate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kInput = std::size_t(1) << 18;
constexpr std::size_t kDropped = std::size_t(1) << 16;
constexpr std::size_t kWindow = 32768;
// Output after a point that its check covers.
constexpr std::size_t kCheckBytes = 4096;
// zlib reads the added 16 as "expect a gzip header and trailer", and a negative size as bare
// deflate data, which is what follows an access point.
constexpr int kGzipBits = 15 + 16;
constexpr int kRawBits = -15;
constexpr std::uint64_t kPointsPerFile = 1024;

// The check of a point up to the output that follows it.
std::uint32_t checkBefore(const AccessPoint& p)
{
    // The offset goes in lowest byte first, so the check is the same whatever the machine's byte
    // order.
    unsigned char out[8];
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(p.out >> (8 * i));
    uLong crc = crc32(0L, out, 8);
    if (!p.window.empty())
        crc = crc32(crc, p.window.data(), static_cast<uInt>(p.window.size()));
    return static_cast<std::uint32_t>(crc);
}
}  // namespace

GzipInflate::GzipInflate(int fd) : fd_(fd), input_(kInput)
{
    // When the size cannot be had it stays 0, and spacing() then falls back to the least spacing.
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0)
        fileSize_ = static_cast<std::uint64_t>(st.st_size);
}

GzipInflate::~GzipInflate()
{
    if (live_)
        inflateEnd(&z_);
    if (fd_ >= 0)
        ::close(fd_);
}

// Drops unread input and any point still being checked, but keeps the recording settings, so a
// stream started again goes on recording. The text offset returns to 0, even for a start at a
// later member.
bool GzipInflate::reset(int windowBits)
{
    if (live_)
        inflateEnd(&z_);
    z_ = z_stream{};
    live_ = inflateInit2(&z_, windowBits) == Z_OK;
    out_ = 0;
    ended_ = false;
    error_.clear();
    pointFailed_ = false;
    check_ = Check::None;
    window_.clear();
    lastPoint_ = 0;
    if (!live_)
        error_ = "not enough memory to inflate";
    return live_;
}

bool GzipInflate::start()
{
    fileNext_ = 0;
    raw_ = false;
    return reset(kGzipBits);
}

bool GzipInflate::startAtMember(std::uint64_t offset)
{
    fileNext_ = offset;
    raw_ = false;
    return reset(kGzipBits);
}

bool GzipInflate::start(const AccessPoint& point)
{
    // A point within a byte needs that byte in front of it, and only a point at offset 0 can do
    // without a window.
    const bool usable = point.bits >= 0 && point.bits < 8 && point.window.size() <= kWindow &&
        point.in >= (point.bits ? 1u : 0u) && (!point.window.empty() || point.out == 0);
    if (!usable || !reset(kRawBits))
        return false;
    raw_ = true;
    // With bits at 3, the byte before point.in still holds three unused bits, its top ones: 0xB4
    // shifted right by 5 gives 5, which inflatePrime hands to zlib ahead of the next byte.
    fileNext_ = point.in - (point.bits ? 1 : 0);
    if (point.bits) {
        if (!need(1))
            return false;
        const int byte = z_.next_in[0];
        take(1);
        if (inflatePrime(&z_, point.bits, byte >> (8 - point.bits)) != Z_OK)
            return false;
    }
    if (!point.window.empty() &&
        inflateSetDictionary(&z_, point.window.data(), static_cast<uInt>(point.window.size())) != Z_OK)
        return false;
    out_ = lastPoint_ = point.out;
    pending_.out = point.out;
    pending_.check = point.check;
    crc_ = checkBefore(point);
    checkLeft_ = kCheckBytes;
    check_ = Check::StartedFrom;
    return true;
}

void GzipInflate::recordPoints(StableArray<AccessPoint, 256>* points, std::uint64_t leastSpacing)
{
    points_ = points;
    // At least the length of a check, so that one point's check can be whole before the next point
    // is due.
    leastSpacing_ = std::max<std::uint64_t>(leastSpacing, kCheckBytes);
}

// Reads more of the file behind what is left; false at its end or on an error.
bool GzipInflate::fill()
{
    // Unread bytes move to the front first, so next_in and avail_in still describe them when
    // nothing more can be read.
    const std::size_t rest = z_.avail_in;
    if (rest > 0 && z_.next_in != input_.data())
        std::memmove(input_.data(), z_.next_in, rest);
    z_.next_in = input_.data();
    for (;;) {
        const ssize_t n = ::pread(fd_, input_.data() + rest, input_.size() - rest, static_cast<off_t>(fileNext_));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fileNext_ += static_cast<std::uint64_t>(n);
        z_.avail_in = static_cast<uInt>(rest + static_cast<std::size_t>(n));
        return true;
    }
}

bool GzipInflate::need(std::size_t bytes)
{
    while (z_.avail_in < bytes)
        if (!fill())
            return false;
    return true;
}

void GzipInflate::take(std::size_t bytes)
{
    z_.next_in += bytes;
    z_.avail_in -= static_cast<uInt>(bytes);
}

std::size_t GzipInflate::read(char* to, std::size_t n)
{
    std::size_t done = 0;
    while (done < n && !ended_ && error_.empty()) {
        if (z_.avail_in == 0 && !fill()) {
            error_ = "unexpected end of file";
            break;
        }
        unsigned char* dest = to ? reinterpret_cast<unsigned char*>(to) + done : nullptr;
        if (!dest) {
            dropped_.resize(kDropped);
            dest = dropped_.data();
        }
        const std::size_t room = to ? n - done : std::min(n - done, kDropped);
        z_.next_out = dest;
        // zlib counts the room in a 32-bit field, so a larger request is served in several rounds.
        z_.avail_out = static_cast<uInt>(std::min<std::size_t>(room, 1u << 30));
        const uInt before = z_.avail_out;
        const int ret = inflate(&z_, Z_BLOCK);
        const std::size_t made = before - z_.avail_out;
        out_ += made;
        done += made;
        // Must come before atBoundary(), whose point needs the window up to this very byte.
        noteOutput(dest, made);
        // Z_BUF_ERROR only means no progress was possible, so the loop goes on. In data_type, 0x80
        // marks a stop after a block or header and 0x40 the last block; a point is taken only with
        // the first set and the second clear.
        if (ret == Z_STREAM_END)
            nextMember();
        else if (ret != Z_OK && ret != Z_BUF_ERROR)
            error_ = z_.msg ? z_.msg : "compressed data error";
        else if (points_ && (z_.data_type & 0xc0) == 0x80)
            atBoundary();
    }
    return done;
}

// After a member: another starts, or the stream ends.
void GzipInflate::nextMember()
{
    if (raw_ && !need(8)) {
        error_ = "unexpected end of file";
        return;
    }
    if (raw_)
        take(8);  // the trailer of a member entered at a point, unchecked
    // Ending here also closes a check cut short, so a point less than 4096 bytes from the end is
    // still published. After an error it is not.
    if (!need(2) || z_.next_in[0] != 0x1f || z_.next_in[1] != 0x8b) {
        ended_ = true;
        endCheck();
        return;
    }
    raw_ = false;
    if (inflateReset2(&z_, kGzipBits) != Z_OK)
        error_ = "cannot start the next gzip member";
}

void GzipInflate::noteOutput(const unsigned char* bytes, std::size_t n)
{
    if (points_)
        keepWindow(bytes, n);
    if (check_ == Check::None || n == 0)
        return;
    const std::size_t part = std::min(n, checkLeft_);
    crc_ = static_cast<std::uint32_t>(crc32(crc_, bytes, static_cast<uInt>(part)));
    checkLeft_ -= part;
    if (checkLeft_ == 0)
        endCheck();
}

// The last 32 KB of output, the window of a point made now.
void GzipInflate::keepWindow(const unsigned char* bytes, std::size_t n)
{
    // Holding 30000 bytes and given 5000, it keeps the newest 27768 and appends, which makes 32768
    // again.
    if (n >= kWindow) {
        window_.assign(bytes + n - kWindow, bytes + n);
        return;
    }
    const std::size_t keep = std::min(window_.size(), kWindow - n);
    window_.erase(window_.begin(), window_.end() - static_cast<std::ptrdiff_t>(keep));
    window_.insert(window_.end(), bytes, bytes + n);
}

void GzipInflate::atBoundary()
{
    // pending_ and crc_ hold a single point, so boundaries passed during a check are skipped.
    if (check_ != Check::None || out_ - lastPoint_ < spacing())
        return;
    pending_.out = lastPoint_ = out_;
    pending_.in = in();
    pending_.bits = z_.data_type & 7;
    pending_.window = window_;
    crc_ = checkBefore(pending_);
    checkLeft_ = kCheckBytes;
    check_ = Check::Recorded;
}

// The check is whole (or the stream ended before it was): a point recorded
// is published, a point started from is known good or bad.
void GzipInflate::endCheck()
{
    if (check_ == Check::StartedFrom && crc_ != pending_.check) {
        pointFailed_ = true;
        error_ = "the access point does not resume to the text it was made at";
    } else if (check_ == Check::Recorded) {
        pending_.check = crc_;
        points_->push_back(pending_);
    }
    check_ = Check::None;
    pending_ = AccessPoint{};
}

std::uint64_t GzipInflate::spacing() const
{
    const std::uint64_t consumed = in();
    // For a 1 GiB file that gave 40 MiB from its first 10 MiB, 4 GiB are projected and points lie
    // 4 MiB apart. The product is taken in double because it could overflow 64 bits.
    const std::uint64_t projected =
        consumed > 0 ? static_cast<std::uint64_t>(static_cast<double>(fileSize_) * out_ / consumed) : 0;
    return std::max(leastSpacing_, projected / kPointsPerFile);
}
