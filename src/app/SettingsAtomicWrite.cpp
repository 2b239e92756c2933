/*
 * Replaces a file through a temporary one beside it. The order matters: the data is synced before
 * the rename, so the final name does not come to stand for contents still unwritten, and the
 * folder is synced last.
 */
#include "app/SettingsAtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const std::string& contents)
{
    std::size_t done = 0;
    while (done < contents.size()) {
        // A write may take only part of the data, so the loop goes on from the first unwritten
        // byte.
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAndSync(const std::filesystem::path& file, const std::string& contents)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    // close comes first in the test so that it also runs after a failed write.
    return ::close(fd) == 0 && written;
}

// Makes the rename itself survive a crash; failure here changes nothing.
void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& file, const std::string& contents)
{
    // Staying in the same folder keeps the rename within one directory.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    if (!writeAndSync(temporary, contents) || ::rename(temporary.c_str(), file.c_str()) != 0) {
        // unlink never removes a directory that happens to have the name.
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
    return true;
}
