/*
 * Passes bytes to a C stream, keeping the system's error text when a call fails.
 */
#include "PlainSink.h"

#include <cerrno>
#include <cstring>

PlainSink::~PlainSink()
{
    if (file && !isStdout)
        std::fclose(file);
}

bool PlainSink::open(const std::string& path)
{
    isStdout = path == "-";
    file = isStdout ? stdout : std::fopen(path.c_str(), "wb");
    return file || fail();
}

bool PlainSink::write(const char* data, std::size_t size)
{
    return std::fwrite(data, 1, size, file) == size || fail();
}

bool PlainSink::close()
{
    std::FILE* f = file;
    // Cleared first so the destructor cannot close it again; standard output is only flushed.
    file = nullptr;
    int result = isStdout ? std::fflush(f) : std::fclose(f);
    return result == 0 || fail();
}

bool PlainSink::fail()
{
    message = std::strerror(errno);
    return false;
}
