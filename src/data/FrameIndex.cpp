/*
 * Reduces what stat reports of a file, by name or by open descriptor, to the size and time that
 * identify it.
 */
#include "data/FrameIndex.h"

#include <sys/stat.h>

namespace {
FileIdentity identityOf(const struct stat& st)
{
    FileIdentity id;
    id.size = static_cast<std::uint64_t>(st.st_size);
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}
}  // namespace

bool fileIdentity(const std::string& name, FileIdentity& identity)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return false;
    identity = identityOf(st);
    return true;
}

bool fileIdentity(int fd, FileIdentity& identity)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    identity = identityOf(st);
    return true;
}
