/*
 * Serves reads at any text offset of a run's gzip files from one held piece of output, refilled by
 * inflating onward. read() copies what is held and calls reach() for the rest, which either lets
 * the stream run on or restarts it at an access point. A point that does not resume is marked in
 * failed_ and the file is inflated from its start instead. The stream, the held piece and
 * lastStart_ belong to the current file, so a change of file goes through switchTo().
 */
#include "data/GzipRandomAccess.h"

#include "data/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::size_t kHeld = std::size_t(1) << 18;
}  // namespace

GzipRandomAccess::GzipRandomAccess(std::shared_ptr<const FrameIndex> index)
    : GzipRandomAccess(std::make_shared<const GzipFiles>(1, std::move(index)))
{
}

GzipRandomAccess::GzipRandomAccess(std::shared_ptr<const GzipFiles> files)
    : GzipRandomAccess(std::move(files), std::make_shared<std::atomic<bool>>(false))
{
}

// failed_ takes its size from the member files_, which is declared earlier and so already set; the
// parameter has been moved from by then.
GzipRandomAccess::GzipRandomAccess(std::shared_ptr<const GzipFiles> files, std::shared_ptr<std::atomic<bool>> noted)
    : files_(std::move(files)), noted_(std::move(noted)), failed_(files_->size())
{
}

std::unique_ptr<TextBytes> GzipRandomAccess::another() const
{
    // The new reader shares the file list and the reported flag, but has its own stream, held text
    // and failed points.
    return std::unique_ptr<TextBytes>(new GzipRandomAccess(files_, noted_));
}

// Another file: its text is inflated from its own start or points.
void GzipRandomAccess::switchTo(std::uint32_t file)
{
    // failed_ is kept, so coming back to a file does not try its bad points again.
    stream_.reset();
    heldStart_ = 0;
    heldSize_ = 0;
    file_ = file;
}

bool GzipRandomAccess::read(std::uint32_t file, std::uint64_t at, char* to, std::size_t n, std::string& error)
{
    if (file >= files_->size()) {
        error = "A frame lies in a file the run does not have";
        return false;
    }
    if (file != file_)
        switchTo(file);
    while (n > 0) {
        if (at >= heldStart_ && at < heldStart_ + heldSize_) {
            const std::size_t offset = static_cast<std::size_t>(at - heldStart_);
            const std::size_t part = std::min(n, heldSize_ - offset);
            std::memcpy(to, held_.data() + offset, part);
            to += part;
            at += part;
            n -= part;
        } else if (!reach(at, error)) {
            return false;
        }
    }
    return true;
}

// The last point at or before `at` that has not failed; -1 for none.
long GzipRandomAccess::pointBefore(std::uint64_t at) const
{
    const auto& points = index().accessPoints;
    const std::vector<char>& failed = failed_[file_];
    // With points at 1000, 2000 and 3000 and an offset of 2500, the search ends with lo at 2 and
    // so picks point 1. The list of failed points may be shorter than the points; those past its
    // end have not failed.
    std::size_t lo = 0, hi = points.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (points[mid].out <= at)
            lo = mid + 1;
        else
            hi = mid;
    }
    long p = static_cast<long>(lo) - 1;
    while (p >= 0 && static_cast<std::size_t>(p) < failed.size() && failed[static_cast<std::size_t>(p)])
        --p;
    return p;
}

// Inflates until the held output holds `at`.
bool GzipRandomAccess::reach(std::uint64_t at, std::string& error)
{
    const long point = pointBefore(at);
    const std::uint64_t pointOut = point < 0 ? 0 : index().accessPoints[static_cast<std::size_t>(point)].out;
    // Running on is possible only forward, and pays only if no usable point lies between the
    // stream and the offset. A stream at 5000 restarts for 9000 when a point lies at 8000; one at
    // 8500 goes on.
    const bool goOn = stream_ && stream_->error().empty() && stream_->out() <= at && stream_->out() >= pointOut;
    if (!goOn && !restart(point, error))
        return false;
    while (heldStart_ + heldSize_ <= at) {
        refill();
        // Any error after a start at a point is blamed on the point first. The restart sets
        // lastStart_ to -1, so a second error is the file's own and ends the read.
        if (!stream_->error().empty() && lastStart_ >= 0) {
            fallBack(lastStart_);
            if (!restart(-1, error))
                return false;
            continue;
        }
        if (!stream_->error().empty()) {
            error = "Cannot inflate \"" + index().fileName + "\" again: " + stream_->error();
            return false;
        }
        if (heldSize_ == 0) {
            error = "\"" + index().fileName + "\" ends before a frame it held when it was loaded";
            return false;
        }
    }
    return true;
}

bool GzipRandomAccess::restart(long point, std::string& error)
{
    heldSize_ = 0;
    lastStart_ = point;
    if (!stream_) {
        std::string why;
        const int fd = openRegularFile(index().fileName, why);
        if (fd < 0) {
            error = "Cannot read \"" + index().fileName + "\" again: " + why;
            return false;
        }
        stream_ = std::make_unique<GzipInflate>(fd);
    }
    if (point < 0 ? stream_->start() : stream_->start(index().accessPoints[static_cast<std::size_t>(point)])) {
        heldStart_ = stream_->out();
        return true;
    }
    if (point < 0) {
        error = "Cannot inflate \"" + index().fileName + "\" again: " + stream_->error();
        return false;
    }
    // Recurses once at most, since a start from the beginning has nothing to fall back to.
    fallBack(point);
    return restart(-1, error);
}

// The next piece of output after the one held (empty at the end or on an error).
void GzipRandomAccess::refill()
{
    held_.resize(kHeld);
    // Taken before the read, which moves out() on.
    heldStart_ = stream_->out();
    heldSize_ = stream_->read(held_.data(), held_.size());
    inflated_ += heldSize_;
    // What came before an error may be what a bad point made: none of it is used.
    if (!stream_->error().empty())
        heldSize_ = 0;
}

void GzipRandomAccess::fallBack(long point)
{
    const std::size_t p = static_cast<std::size_t>(point);
    std::vector<char>& failed = failed_[file_];
    if (failed.size() <= p)
        failed.resize(p + 1, 0);
    failed[p] = 1;
    // exchange() returns the old value, so of all readers sharing the flag only the first prints.
    if (!noted_->exchange(true))
        std::fprintf(stderr,
                     "granulux: an access point of \"%s\" did not resume; its frames are inflated from the start of "
                     "the file instead\n",
                     index().fileName.c_str());
}
