#include "GzSink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A big buffer lets deflate work on long runs and cuts the write calls.
constexpr unsigned kBufferSize = 1u << 20;
// gzwrite takes an unsigned length but reports it back as an int.
constexpr std::size_t kLargestWrite = 1u << 30;

}  // namespace

GzSink::~GzSink()
{
    if (file)
        gzclose(file);
}

bool GzSink::open(const std::string& path)
{
    std::string mode = "wb" + std::to_string(level);
    if (path == "-") {
        // A duplicate, so that gzclose does not close standard output itself.
        int fd = dup(STDOUT_FILENO);
        file = fd < 0 ? nullptr : gzdopen(fd, mode.c_str());
        if (!file && fd >= 0)
            ::close(fd);
    } else {
        file = gzopen(path.c_str(), mode.c_str());
    }
    if (!file)
        return fail(Z_ERRNO);
    gzbuffer(file, kBufferSize);
    return true;
}

bool GzSink::write(const char* data, std::size_t size)
{
    while (size > 0) {
        unsigned chunk = static_cast<unsigned>(std::min(size, kLargestWrite));
        if (gzwrite(file, data, chunk) == 0) {
            int code = Z_OK;
            const char* text = gzerror(file, &code);
            message = code == Z_ERRNO ? std::strerror(errno) : text;
            return false;
        }
        data += chunk;
        size -= chunk;
    }
    return true;
}

bool GzSink::close()
{
    gzFile f = file;
    file = nullptr;
    int code = gzclose(f);
    return code == Z_OK || fail(code);
}

bool GzSink::fail(int code)
{
    message = code == Z_ERRNO ? std::strerror(errno) : zError(code);
    return false;
}
