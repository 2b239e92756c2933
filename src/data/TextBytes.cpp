#include "data/TextBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

FileBytes::FileBytes(std::string fileName) : fileName_(std::move(fileName)) {}

FileBytes::~FileBytes()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<TextBytes> FileBytes::another() const
{
    return std::make_unique<FileBytes>(fileName_);
}

bool FileBytes::read(std::uint64_t at, char* to, std::size_t n, std::string& error)
{
    if (fd_ < 0)
        fd_ = ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error = "Cannot read \"" + fileName_ + "\" again: " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd_, to + done, n - done, static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = "\"" + fileName_ + "\" ends before a frame it held when it was loaded";
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}
