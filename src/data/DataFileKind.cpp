/*
 * Picks the reader class for a particle data file by sniffing its first bytes through zlib, which
 * passes uncompressed data through unchanged. The name decides only for patterns, for files that
 * cannot be sniffed and for uncompressed content that is no dump. The sniffing handle is closed
 * again before a reader is made.
 */
#include "data/DataFileKind.h"

#include "data/DumpReader.h"
#include "data/FilePattern.h"
#include "data/GzParticleDataReader.h"

#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {
constexpr unsigned kSniffBytes = 4096;

DataFileKind byName(const std::string& name)
{
    return isGzipName(name) ? DataFileKind::GzipParticles : DataFileKind::Particles;
}

bool startsLikeDump(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && text.substr(start, 5) == "ITEM:";
}
}  // namespace

DataFileKind detectDataFileKind(const std::string& name)
{
    if (isFilePattern(name))
        return DataFileKind::Dump;
    // Non-blocking, so a named pipe given by mistake cannot hang the caller.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return byName(name);
    struct stat st {};
    gzFile gz = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? gzdopen(fd, "rb") : nullptr;
    // gzdopen takes over the descriptor only when it succeeds, so on this path it is still ours to
    // close; otherwise gzclose closes it too.
    if (!gz) {
        ::close(fd);
        return byName(name);
    }
    char text[kSniffBytes];
    int n = gzread(gz, text, kSniffBytes);
    // Asked after the read, when zlib has already examined the header.
    bool compressed = gzdirect(gz) == 0;
    gzclose(gz);
    if (n > 0 && startsLikeDump(std::string_view(text, static_cast<std::size_t>(n))))
        return DataFileKind::Dump;
    return compressed ? DataFileKind::GzipParticles : byName(name);
}

std::unique_ptr<ParticleDataReader> makeDataReader(DataLock& lock, const std::string& name)
{
    switch (detectDataFileKind(name)) {
    case DataFileKind::Dump: return std::make_unique<DumpReader>(lock);
    case DataFileKind::GzipParticles: return std::make_unique<GzParticleDataReader>(lock);
    default: return std::make_unique<ParticleDataReader>(lock);
    }
}
