#pragma once

// The bare inflates that the gzip loads are measured against: seconds to
// inflate a whole gzip file with zlib's gzread, and with ISA-L's streaming
// inflate, into a large buffer.

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <isa-l/igzip_lib.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

inline double floorNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Inflates the whole file with gzread into a large buffer.
inline double inflateFloor(const std::string& name)
{
    const double start = floorNow();
    gzFile gz = gzopen(name.c_str(), "rb");
    gzbuffer(gz, 1 << 18);
    std::vector<char> buffer(1 << 20);
    unsigned long total = 0;
    int n;
    while ((n = gzread(gz, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
        total += static_cast<unsigned long>(n) + static_cast<unsigned char>(buffer[0]);
    gzclose(gz);
    const double t = floorNow() - start;
    std::fprintf(stderr, "%lu\n", total % 7);  // keeps the loop
    return t;
}

// Inflates the whole file with ISA-L's streaming inflate into a large buffer.
inline double isalFloor(const std::string& name)
{
    const double start = floorNow();
    int fd = ::open(name.c_str(), O_RDONLY);
    std::vector<unsigned char> in(1 << 18), out(1 << 20);
    static inflate_state state;
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP;
    unsigned long total = 0;
    bool ended = false;
    while (state.block_state != ISAL_BLOCK_FINISH) {
        if (state.avail_in == 0 && !ended) {
            ssize_t n = ::read(fd, in.data(), in.size());
            ended = n <= 0;
            state.next_in = in.data();
            state.avail_in = n > 0 ? static_cast<std::uint32_t>(n) : 0;
        }
        state.next_out = out.data();
        state.avail_out = static_cast<std::uint32_t>(out.size());
        if (isal_inflate(&state) != ISAL_DECOMP_OK || (ended && state.avail_out == out.size()))
            break;
        total += out.size() - state.avail_out + out[0];
    }
    ::close(fd);
    const double t = floorNow() - start;
    std::fprintf(stderr, "%lu\n", total % 7);
    return t;
}
