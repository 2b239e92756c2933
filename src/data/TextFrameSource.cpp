#include "data/TextFrameSource.h"

#include "data/ParticleDataReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TextFrameSource::TextFrameSource(std::shared_ptr<const FrameIndex> index, std::size_t lineLimit)
    : index_(std::move(index)), lineLimit_(lineLimit)
{
}

TextFrameSource::~TextFrameSource()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<FrameSource> TextFrameSource::another() const
{
    return std::make_unique<TextFrameSource>(index_, lineLimit_);
}

bool TextFrameSource::read(int frame, const FrameArrays& into, std::string& error)
{
    const std::string quoted = "\"" + index_->fileName + "\"";
    if (frame < 0 || frame >= index_->frames()) {
        error = "Frame " + std::to_string(frame + 1) + " of " + quoted + " was never indexed";
        return false;
    }
    FileIdentity now;
    if (!fileIdentity(index_->fileName, now) || !(now == index_->identity)) {
        error = quoted + " changed on disk after it was loaded (its size or time differ); load it again";
        return false;
    }
    if (!readSpan(index_->spans[static_cast<std::size_t>(frame)], error))
        return false;
    const int n = index_->particles;
    const std::string_view text(text_.data(), text_.size());
    if (parseFrameText(text, index_->quaternions, lineLimit_, into, n) != n) {
        error = "Frame " + std::to_string(frame + 1) + " of " + quoted + " no longer reads as it was indexed";
        return false;
    }
    orientFrame(into, 0, n, true);
    return true;
}

bool TextFrameSource::readSpan(const FrameSpan& span, std::string& error)
{
    if (fd_ < 0)
        fd_ = ::open(index_->fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 || span.end < span.start) {
        error = "Cannot read \"" + index_->fileName + "\" again: " + std::strerror(fd_ < 0 ? errno : EINVAL);
        return false;
    }
    text_.resize(static_cast<std::size_t>(span.end - span.start));
    std::size_t done = 0;
    while (done < text_.size()) {
        const ssize_t n = ::pread(fd_, text_.data() + done, text_.size() - done, static_cast<off_t>(span.start + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "\"" + index_->fileName + "\" ends before a frame it held when it was loaded";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
