/*
 * Reads byte ranges of uncompressed files, keeping the descriptor of one file open between calls.
 * read checks the file number, has openFile switch descriptors if needed, then loops until the
 * whole range is in the buffer.
 */
#include "data/TextBytes.h"

#include "data/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

PlainFileBytes::~PlainFileBytes()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<TextBytes> PlainFileBytes::another() const
{
    return std::make_unique<PlainFileBytes>(files_);
}

bool PlainFileBytes::openFile(std::uint32_t file, std::string& error)
{
    // The descriptor is tested as well because open_ starts at 0, which is also the first file's
    // number; after a failed open the next call tries again.
    if (fd_ >= 0 && open_ == file)
        return true;
    if (fd_ >= 0)
        ::close(fd_);
    const std::string& name = (*files_)[file].name;
    std::string why;
    fd_ = openRegularFile(name, why);
    open_ = file;
    if (fd_ < 0)
        error = "Cannot read \"" + name + "\" again: " + why;
    return fd_ >= 0;
}

bool PlainFileBytes::read(std::uint32_t file, std::uint64_t offset, char* into, std::size_t length, std::string& error)
{
    if (file >= files_->size()) {
        error = "A frame lies in a file the run does not have";
        return false;
    }
    if (!openFile(file, error))
        return false;
    std::size_t done = 0;
    while (done < length) {
        // pread may deliver fewer bytes than asked, so each turn continues after the bytes already
        // had.
        const ssize_t n = ::pread(fd_, into + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "\"" + (*files_)[file].name + "\" ends before a frame it held when it was loaded";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
