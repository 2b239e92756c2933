/*
 * Reads files whole and replaces them whole. On the way in, openRegularFile checks what it has
 * opened, and readRegularFile hands the descriptor to readOpenFile, which enforces the size limit.
 * On the way out, a ReplacingFile goes through create, writes on fd() and then commit; until
 * commit succeeds the file at the name stays as it was, and the destructor removes what is left
 * over.
 */
#include "data/SafeFile.h"

#include "data/WriteAll.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFile(const std::string& name, std::string& why, Links links)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a named pipe.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(name.c_str(), flags);
    if (fd < 0) {
        why = errno == ELOOP && links == Links::Refuse ? "it is a link" : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // Asks the descriptor, not the name, so the answer is about the very file that was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        // Set after the close, which may change errno, so that a refused folder is not taken for
        // the ENOENT that readRegularFile tests for.
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file block as they always do.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool readRegularFile(const std::string& name, std::uint64_t most, std::string& bytes, std::string& why, Links links,
                     bool* absent)
{
    const int fd = openRegularFile(name, why, links);
    if (absent)
        *absent = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return false;
    const bool read = readOpenFile(fd, most, bytes, why);
    ::close(fd);
    return read;
}

bool readOpenFile(int fd, std::uint64_t most, std::string& bytes, std::string& why)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > most) {
        why = "it is larger than " + std::to_string(most) + " bytes";
        return false;
    }
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char piece[65536];
    for (;;) {
        // The limit is checked again on each piece, since the file may grow after fstat: with a
        // limit of 10 and 8 bytes held, a piece of 4 is refused, and bytes keeps the 8.
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            why = std::strerror(errno);
        else if (bytes.size() + static_cast<std::size_t>(n) > most)
            why = "it grew beyond " + std::to_string(most) + " bytes";
        else if (n > 0) {
            bytes.append(piece, static_cast<std::size_t>(n));
            continue;
        }
        return n == 0;
    }
}

namespace {
bool privateTo(const struct stat& st, uid_t user)
{
    // Others may read but not write: mode 0644 passes, 0664 does not.
    return st.st_uid == user && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
}  // namespace

bool heldPrivately(int fd, const std::string& folder, std::string& why)
{
    const uid_t user = ::geteuid();
    struct stat file {
    }, place{};
    if (::fstat(fd, &file) != 0 || !privateTo(file, user)) {
        why = "it belongs to another user or others may write it";
        return false;
    }
    // The folder counts as well, because whoever may write in it can put another file at the name.
    if (::stat(folder.c_str(), &place) != 0 || !privateTo(place, user)) {
        why = "its folder belongs to another user or others may write in it";
        return false;
    }
    return true;
}

std::string folderOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

ReplacingFile::ReplacingFile(std::string name, unsigned mode) : name_(std::move(name)), mode_(mode) {}

ReplacingFile::~ReplacingFile()
{
    abandon();
}

bool ReplacingFile::create(std::string& why)
{
    abandon();
    const std::size_t slash = name_.rfind('/');
    const std::string base = slash == std::string::npos ? name_ : name_.substr(slash + 1);
    // For out/run.txt a candidate looks like out/.run.txt.k3v9x0ab; staying in the same folder
    // keeps the later rename within one file system.
    const std::string folder = slash == std::string::npos ? "" : name_.substr(0, slash + 1);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + "." + base + ".";
        for (int i = 0; i < 8; ++i)
            candidate += letters[pick() % (sizeof letters - 1)];
        // O_EXCL never opens what is already there, a link included.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_);
        if (fd_ >= 0) {
            temporary_ = std::move(candidate);
            return true;
        }
        // Only a name already taken is worth another try.
        if (errno != EEXIST)
            break;
    }
    why = "Cannot write " + name_ + ": " + std::strerror(errno);
    return false;
}

bool ReplacingFile::commit(std::string& why)
{
    if (temporary_.empty()) {
        why = "Cannot write " + name_ + ": it was never created";
        return false;
    }
    const int fd = fd_;
    // Cleared before the close, so that abandon cannot close the same number twice. After
    // released() it is already -1, and only the rename is left to do.
    fd_ = -1;
    if ((fd >= 0 && ::close(fd) != 0) || ::rename(temporary_.c_str(), name_.c_str()) != 0) {
        why = "Cannot write " + name_ + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    temporary_.clear();
    return true;
}

bool writeWholeFile(const std::string& name, std::string_view bytes, std::string& why)
{
    ReplacingFile file(name);
    if (!file.create(why))
        return false;
    if (!writeAll(file.fd(), bytes)) {
        why = "Cannot write " + name + ": " + std::strerror(errno);
        return false;
    }
    return file.commit(why);
}

// Can be called repeatedly, as both members are cleared. A successful commit clears temporary_
// too, so the destructor then finds nothing to unlink.
void ReplacingFile::abandon()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}
